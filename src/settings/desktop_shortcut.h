// The desktop shortcut to the provider's page: the icons fetched from the provider's
// server into the install folder, and a freedesktop desktop entry on the person's desktop.
#pragma once

#include <filesystem>
#include <string>

#include "platform/host_fs.h"
#include "platform/http_client.h"

namespace tarnwick {

inline constexpr const char* kIconFile = "Tarnwick.ico";
inline constexpr const char* kDimIconFile = "TarnwickDim.ico";
// The icon as the desktop shows it, converted beside the downloaded one.
inline constexpr const char* kIconPngFile = "Tarnwick.png";
// Relative to the server's base URL.
inline constexpr const char* kIconDownloadPath = "Tarnwick/download/icons/";
inline constexpr const char* kShortcutTargetPath = "TARNWICK/TARNWICK.ASP";

// Fetches Tarnwick.ico and TarnwickDim.ico from base_url & kIconDownloadPath into the
// install folder (a Windows folder ending in "\"), replacing them; true when both were fetched
// and saved. An answer other than 200 counts as a failed fetch: an error page is no icon.
bool DownloadIcons(HttpClient& http, const HostFiles& files, const std::string& base_url,
                   const std::string& install_dir);

// "Check " & the LOS description & " Mailbox".
std::string ShortcutName(const std::string& los_description);

// A desktop entry of type Link: name, comment, the page it opens and its icon (an absolute
// host path; no Icon key when empty). Values are escaped as desktop entries escape strings.
std::string DesktopEntryText(const std::string& name, const std::string& url,
                             const std::string& icon_path);

struct DesktopShortcutResult {
  std::filesystem::path file;  // the entry written; empty when none was
  bool with_icon = false;
  std::string error;  // why no entry was written, for whoever wants to say it
};

// What the options dialog's OK does while "Create Shortcut on Desktop" is ticked: downloads
// the icons, converts the main one to PNG, and writes "<name>.desktop" into the desktop
// folder (made if missing), opening base_url & kShortcutTargetPath; rewritten each time.
// Without the icons the entry has no icon. Never throws: the dialog goes on whatever happens.
DesktopShortcutResult CreateDesktopShortcut(HttpClient& http, const HostFiles& files,
                                            const std::string& base_url,
                                            const std::string& install_dir,
                                            const std::string& los_description,
                                            const std::filesystem::path& desktop_folder);
// The same on the person's own desktop (DesktopFolder).
DesktopShortcutResult CreateDesktopShortcut(HttpClient& http, const HostFiles& files,
                                            const std::string& base_url,
                                            const std::string& install_dir,
                                            const std::string& los_description);

}  // namespace tarnwick
