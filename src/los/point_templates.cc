// Installing and patching Point's interface templates.
#include "los/point_templates.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "los/resources.h"
#include "los/template_file.h"
#include "platform/file_primitives.h"
#include "platform/file_trust.h"
#include "platform/host_fs.h"
#include "support/ascii_text.h"
#include "support/control_error.h"
#include "support/safe_file_name.h"

namespace tarnwick {

namespace {

// A template that differs from the resource by no more than this is taken to be a copy the
// options dialog has patched, and kept.
constexpr long long kTemplateSizeSlack = 1024;

std::string LoadResource(std::string_view name) {
  auto bytes = ResourceBytes(name);
  if (!bytes) {
    throw ControlError(326, fmt::format("Resource with identifier '{}' not found", name),
                       "Tarnwick");
  }
  return *std::move(bytes);
}

// The export template's name for a vendor file: "kavronet.vnd" → "kavronet.EXP".
std::string TemplateName(std::string_view interface_file) {
  std::string name = FileNameOf(interface_file);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && EqualNoCase(std::string_view(name).substr(dot + 1), "exp")) {
    return name;
  }
  return BaseNameOf(name) + ".EXP";
}

std::string BrowserPath(const HostFiles& files) {
  const std::string suffix = "\\Program Files\\Internet Explorer\\IEXPLORE.EXE";
  std::string path = "C:" + suffix;
  // When C: has no browser at that path, the same path is built on the drive given by the first
  // two characters of hostfs::kWindowsDirectory; that second path is used whether it exists or
  // not.
  if (!FileExists(files, path)) path = std::string(hostfs::kWindowsDirectory).substr(0, 2) + suffix;
  return ShortPathOf(files, path);
}

// Writes the file unless it holds these bytes already: a control loaded again finds Point's
// files as the last one left them, and rewrites none.
void WriteIfChanged(const HostFiles& files, std::string_view path, std::string_view bytes) {
  // The size is compared first, so a file of another length is rewritten without being read; a
  // path with no host form, or a size that cannot be read, goes straight to the write.
  if (const std::optional<std::filesystem::path> host = files.ToHost(path)) {
    std::error_code ec;
    if (std::filesystem::file_size(*host, ec) == bytes.size() && !ec) {
      if (std::optional<std::string> held = files.ReadFile(path); held && *held == bytes) return;
    }
  }
  files.WriteFile(path, bytes);
}

void PatchTemplate(const HostFiles& files, const std::string& path,
                   const std::map<uint16_t, std::string>& values) {
  auto bytes = files.ReadFile(path);
  if (!bytes) {
    throw ControlError(75, "Path/File access error: cannot read " + path, "Tarnwick");
  }
  // A file whose walk meets a damaged record, or that holds none of the records to be set, is
  // refused whole rather than patched in part.
  if (!HoldsTemplateRecords(*bytes, values)) {
    throw ControlError(321,
                       fmt::format("Invalid file format: {} is not laid out as a Point export "
                                   "template and was left as it was. Delete it, log in again to "
                                   "have it installed afresh, then confirm the options again.",
                                   path),
                       "Tarnwick");
  }
  const std::string patched = ReplaceTemplateFields(*bytes, values);
  // Writes only when some value differed, so patching again with the same browser, address and
  // order file leaves the file untouched.
  if (patched != *bytes) files.WriteFile(path, patched);
}

}  // namespace

std::string PointExportFolder(std::string_view install_dir, std::string_view provider_id,
                              std::string_view user_id, bool use_common_export_dir) {
  // The provider and user come from the page: each is made one plain folder name.
  std::string folder = std::string(install_dir) + SafeFileName(provider_id) + "\\";
  // With use_common_export_dir on, every user of one provider on this workstation shares the
  // provider's folder; with it off, each user gets a subfolder below it.
  if (!use_common_export_dir) folder += SafeFileName(user_id) + "\\";
  return folder;
}

void WriteResourceFile(const HostFiles& files, std::string_view target,
                       std::string_view resource_name, bool overwrite) {
  // An existing target with overwrite off is left alone without loading the resource, so a missing
  // resource raises nothing then; with overwrite on, WriteIfChanged still skips a target that
  // already holds the bytes.
  if (FileExists(files, target) && !overwrite) return;
  WriteIfChanged(files, target, LoadResource(resource_name));
}

bool InstallTemplate(const HostFiles& files, std::string_view folder,
                     std::string_view interface_file, std::string_view resource_name, bool force) {
  // The resource is loaded before the folder check, so a missing resource raises ControlError 326
  // even when the folder is absent.
  std::string bytes = LoadResource(resource_name);
  if (!files.IsDirectory(folder)) return false;
  std::string target = std::string(folder) + TemplateName(interface_file);
  bool exists = FileExists(files, target);
  // Without force, a new file is always written, and an existing one only when its size differs
  // from the resource's by more than kTemplateSizeSlack; a size that cannot be read counts as
  // differing. Example: resource 4000 bytes, existing 4600 gives 600, kept and false; existing
  // 5200 gives 1200, rewritten and true.
  if (!force) {
    force = true;
    if (exists) {
      std::error_code ec;
      auto size = std::filesystem::file_size(*files.ToHost(target), ec);
      if (!ec) {
        long long difference = static_cast<long long>(size) - static_cast<long long>(bytes.size());
        force = std::llabs(difference) > kTemplateSizeSlack;
      }
    }
  }
  if (!force) return false;
  // The write replaces the old file in one step, read-only or not.
  WriteIfChanged(files, target, bytes);
  // True only when an existing file was there; a newly made template returns false, so PrepareLos
  // shows no incompatible-template notice for a first install.
  return exists;
}

bool PatchInterfaceFiles(const HostFiles& files, const PointEnvironment& point,
                         std::string_view vendor_file, std::string_view url,
                         std::string_view export_folder, const ShowLosMessage& show_message) {
  std::string browser = BrowserPath(files);
  // The template record and the ".INI" key both name this short path of TELMARO.EXP, the order
  // file PrepareLos deletes when it replaces an old template.
  std::string order_file = ShortPathOf(files, std::string(export_folder) + "TELMARO.EXP");
  std::string base = BaseNameOf(vendor_file);
  const std::map<uint16_t, std::string> values = {
      {kTemplateLaunchProgram, browser},
      {kTemplateOpenDocument, std::string(url) + "TARNWICK\\TARNWICK.ASP"},
      {kTemplateOutputFile, order_file},
  };
  // The credit folder is done first, then the service folder; any of the three files a folder
  // lacks is simply skipped.
  for (const std::string& folder : {point.PointCreditDir, point.PointServiceDir}) {
    // Point runs what its templates name: none is read or patched where another user could
    // have changed it.
    if (auto why = OtherUserControlOf(files, folder)) {
      // The whole folder is skipped with a critical box citing kErrPathFileAccess, and the loop
      // goes on to the next folder.
      show_message(fmt::format("Error {}: {}", kErrPathFileAccess,
                               OtherUserControlMessage(folder, "patch the templates in", *why)),
                   kPatchErrorTitle, LosMessageIcon::kCritical);
      continue;
    }
    std::string stem = folder + base;
    if (FileExists(files, stem + ".EXP")) {
      // A template error is shown and caught here, so the ".INI" and ".VND" of the same folder,
      // and the next folder, are still written.
      try {
        PatchTemplate(files, stem + ".EXP", values);
      } catch (const ControlError& error) {
        show_message(fmt::format("Error {}: {}", error.Number(), error.Description()),
                     kPatchErrorTitle, LosMessageIcon::kCritical);
      }
    }
    if (FileExists(files, stem + ".INI")) {
      std::string ini = stem + ".INI";
      // The ".INI" address uses forward slashes where the template record uses a backslash;
      // ExeToLaunch is emptied and BrowserBased set to "1".
      SetIniValue(files, ini, "Interface", "DocToLink", std::string(url) + "TARNWICK/TARNWICK.ASP");
      SetIniValue(files, ini, "Interface", "OutputDataFile", order_file);
      SetIniValue(files, ini, "Interface", "ExeToLaunch", "");
      SetIniValue(files, ini, "Interface", "BrowserBased", "1");
    }
    if (FileExists(files, stem + ".VND"))
      SetIniValue(files, stem + ".VND", "Interface", "BrowserBased", "1");
  }
  return true;
}

}  // namespace tarnwick
