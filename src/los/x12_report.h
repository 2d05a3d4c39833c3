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

// Where the search for a free report number starts: within one download, after the last
// number given, so the reports of an answer cost one look each rather than one for every
// report the folder holds.
struct X12ReportNumbers {
  std::string folder;      // the import folder the numbers were given in
  unsigned long next = 0;  // the first number not yet looked at
};

// The first free report file name in the folder (a Windows path without trailing "\"):
// folder\n.200 for the smallest n from 0 with no such file, so names the LOS has freed are
// used again. With `numbers`, the search in the same folder starts at numbers->next, which
// then moves past the name given.
std::string NextX12ReportFile(const HostFiles& files, std::string_view import_folder,
                              X12ReportNumbers* numbers = nullptr);

// The text as the LOS reads it: Windows-1252, its line breaks as they are, then CR LF.
std::string X12FileBytes(std::string_view text);

// Writes the report's data as the next free .200 file and each print image of type "864" as
// the .864 file of the same number; other print images are only logged. Every file is
// written under a temporary name and renamed into place. `step` names the stage for the
// caller's error report; a file that cannot be written raises ControlError 75. Returns the
// report file's name. `numbers`: as for NextX12ReportFile.
std::string SaveX12Report(const HostFiles& files, const MailboxImport& report,
                          std::string_view import_folder,
                          const std::function<void(const std::string&)>& log, StepTrail& steps,
                          X12ReportNumbers* numbers = nullptr);

}  // namespace tarnwick
