// Keeping the workstation's Point templates in step with the control's own: import
// templates in the export folder, the export template under the chosen vendor's name, and
// the vendor files' addresses rewritten for this workstation.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "los/point_environment.h"

namespace tarnwick {

// The icon of a message box these steps show; the caller shows it through its Host.
enum class LosMessageIcon { kNone, kCritical, kExclamation };
using ShowLosMessage =
    std::function<void(const std::string& text, const std::string& title, LosMessageIcon icon)>;

inline constexpr const char* kPatchErrorTitle = "Error Modifying Point Template";

// The folder Point writes its order file into: InstallDir + ProviderID + "\", then
// UserID + "\" unless all users of the workstation share one folder.
std::string PointExportFolder(std::string_view install_dir, std::string_view provider_id,
                              std::string_view user_id, bool use_common_export_dir);

// Writes the named resource as the whole content of `target` when the target is missing or
// `overwrite` is on. ControlError 326 when there is no such resource.
void WriteResourceFile(const HostFiles& files, std::string_view target,
                       std::string_view resource_name, bool overwrite);

// Installs an export template in `folder` under the vendor's name (its extension made
// ".EXP" unless it is "exp" already). Unless `force` is on, an existing file is kept while
// its size is within 1024 bytes of the resource's. Returns true when an existing file was
// replaced. A missing folder is skipped.
bool InstallTemplate(const HostFiles& files, std::string_view folder,
                     std::string_view interface_file, std::string_view resource_name, bool force);

// Rewrites the chosen vendor's files in the credit and service folders: records 101, 102
// and 103 of its ".EXP" template (browser, `url` + "TARNWICK\TARNWICK.ASP", the order file
// in `export_folder`), the link keys of its ".INI" and the browser flag of its ".VND". A
// template that cannot be patched is reported and left as it was; the other files are
// still done. Returns true when the files have been processed.
bool PatchInterfaceFiles(const HostFiles& files, const PointEnvironment& point,
                         std::string_view vendor_file, std::string_view url,
                         std::string_view export_folder, const ShowLosMessage& show_message);

}  // namespace tarnwick
