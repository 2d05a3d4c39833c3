// The report files of an X12 LOS: each report from the mailbox written into the LOS's import
// folder as the first free "n.200", with its 864 print image beside it as "n.864".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/host_fs.h"
#include "server/mailbox_answer.h"
#include "support/step_trail.h"

namespace tarnwick {

// The first free report file name in the folder (a Windows path without trailing "\"):
// folder\n.200 for the smallest n from 0 with no such file, so names the LOS has freed are
// used again.
std::string NextX12ReportFile(const HostFiles& files, std::string_view import_folder);

// The text as the LOS reads it: Windows-1252, its line breaks as they are, then CR LF.
std::string X12FileBytes(std::string_view text);

// Writes the report's data as the next free .200 file and each print image of type "864" as
// the .864 file of the same number; other print images are only logged. Every file is
// written under a temporary name and renamed into place. `step` names the stage for the
// caller's error report; a file that cannot be written raises ControlError 75. Returns the
// report file's name.
std::string SaveX12Report(const HostFiles& files, const MailboxImport& report,
                          std::string_view import_folder,
                          const std::function<void(const std::string&)>& log, StepTrail& steps);

}  // namespace tarnwick
