// Icon download, icon conversion and the desktop entry file.
#include "settings/desktop_shortcut.h"

#include <exception>

#include "platform/desktop_folder.h"
#include "platform/durable_file.h"
#include "platform/host_fs.h"
#include "support/ascii_text.h"
#include "support/icon_png.h"
#include "support/safe_file_name.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

// Sends a GET for the icon, tagged with the icon folder path as its source. Only a 200 answer is
// written to path, replacing any earlier file. Any other status leaves the file as it was and
// returns false. Whatever Send or WriteFile throws passes up to the catch in DownloadIcons.
bool FetchInto(HttpClient& http, const HostFiles& files, const std::string& url,
               const std::string& path) {
  const HttpClientResponse answer =
      http.Send(HttpClientRequest::Get(url).WithSource(kIconDownloadPath));
  if (answer.status != 200) return false;
  files.WriteFile(path, answer.body);
  return true;
}

// A desktop entry's string value: backslash, tab and line breaks escaped.
std::string EntryValue(std::string_view text) {
  // Built one character at a time, so other bytes, UTF-8 included, pass through unchanged. For
  // example, "a\tb" becomes "a\\tb", and a backslash is doubled.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The PNG beside the downloaded icon, as a host path; "" when the icon cannot be converted.
std::string ConvertIcon(const HostFiles& files, const std::string& install_dir) {
  // Every failed step returns "", so the entry gets no Icon key. These steps are a missing
  // downloaded icon, an icon IconToPng cannot convert, and a PNG path with no host equivalent.
  const auto icon = files.ReadFile(install_dir + kIconFile);
  if (!icon) return "";
  const auto png = IconToPng(*icon);
  if (!png) return "";
  const std::string png_path = install_dir + kIconPngFile;
  files.WriteFile(png_path, *png);
  const auto host = files.ToHost(png_path);
  // Made absolute because the Icon key of a desktop entry expects an absolute host path.
  return host ? fs::absolute(*host).string() : "";
}

}  // namespace

bool DownloadIcons(HttpClient& http, const HostFiles& files, const std::string& base_url,
                   const std::string& install_dir) {
  try {
    const std::string from = base_url + kIconDownloadPath;
    return FetchInto(http, files, from + kIconFile, install_dir + kIconFile) &&
           FetchInto(http, files, from + kDimIconFile, install_dir + kDimIconFile);
  } catch (const std::exception&) {
    // Any std::exception becomes false, so trouble with the icons never stops the shortcut from
    // being made.
    return false;
  }
}

std::string ShortcutName(const std::string& los_description) {
  // For example, a description of "Demo" gives "Check Demo Mailbox".
  return "Check " + los_description + " Mailbox";
}

std::string DesktopEntryText(const std::string& name, const std::string& url,
                             const std::string& icon_path) {
  // Type=Link tells the desktop that the URL key is the thing the entry opens.
  std::string text = "[Desktop Entry]\nVersion=1.0\nType=Link\n";
  text += "Name=" + EntryValue(name) + "\n";
  text += "Comment=" + EntryValue(name) + "\n";
  text += "URL=" + EntryValue(url) + "\n";
  if (!icon_path.empty()) text += "Icon=" + EntryValue(icon_path) + "\n";
  return text;
}

DesktopShortcutResult CreateDesktopShortcut(HttpClient& http, const HostFiles& files,
                                            const std::string& base_url,
                                            const std::string& install_dir,
                                            const std::string& los_description,
                                            const fs::path& desktop_folder) {
  DesktopShortcutResult result;
  // The entry hands its address to the desktop's opener: only a web page may go there.
  if (!StartsWithNoCase(base_url, "http://") && !StartsWithNoCase(base_url, "https://")) {
    // This is returned before anything is downloaded or written, so no file is touched.
    result.error = "the server address \"" + base_url +
                   "\" is not an http or https address, so no desktop shortcut was made";
    return result;
  }
  std::string icon_path;
  // Conversion is tried only when both icons were saved. If the dim icon fails, the entry has no
  // icon even when the main icon arrived.
  if (DownloadIcons(http, files, base_url, install_dir)) {
    try {
      icon_path = ConvertIcon(files, install_dir);
    } catch (const std::exception&) {
      // A conversion that throws is treated like one that returns "": the entry is written without
      // an icon.
      icon_path.clear();
    }
  }
  const std::string name = ShortcutName(los_description);
  // The file name comes only from the description, so the same description always rewrites the
  // same file.
  const fs::path file = desktop_folder / (SafeFileName(name) + ".desktop");
  try {
    fs::create_directories(desktop_folder);
    WriteFileDurably(file, DesktopEntryText(name, base_url + kShortcutTargetPath, icon_path));
    // Desktops open only entries that may be executed.
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  } catch (const std::exception& e) {
    // Only errors from creating the folder, writing the file or setting its permissions reach this
    // point. The message includes the library's own reason.
    result.error = "the desktop shortcut " + file.string() + " could not be written (" + e.what() +
                   "); check that the desktop folder may be written";
    return result;
  }
  result.file = file;
  // The result reports an icon only when the PNG path made it into the entry.
  result.with_icon = !icon_path.empty();
  return result;
}

DesktopShortcutResult CreateDesktopShortcut(HttpClient& http, const HostFiles& files,
                                            const std::string& base_url,
                                            const std::string& install_dir,
                                            const std::string& los_description) {
  // When no desktop folder can be found, an error is returned and nothing is downloaded or
  // written.
  const auto desktop = DesktopFolder();
  if (!desktop) {
    DesktopShortcutResult result;
    result.error = "there is no home folder (HOME is not set), so no desktop to put a shortcut on";
    return result;
  }
  return CreateDesktopShortcut(http, files, base_url, install_dir, los_description, *desktop);
}

}  // namespace tarnwick
