// Path, file, folder and profile primitives over the host file system.
#include "platform/file_primitives.h"

#include <algorithm>
#include <vector>

#include "platform/host_fs.h"
#include "platform/profile_file.h"
#include "support/ascii_text.h"

namespace tarnwick {

namespace {

std::string Backslashed(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

}  // namespace

std::string FileNameOf(std::string_view path) {
  std::string text = Backslashed(path);
  size_t cut = text.rfind('\\');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string DirectoryOf(std::string_view path) {
  if (path.size() <= 2) return std::string(path);
  std::string text = Backslashed(path);
  size_t cut = text.rfind('\\');
  return cut == std::string::npos ? "" : text.substr(0, cut + 1);
}

std::string BaseNameOf(std::string_view path) {
  if (path.size() <= 2) return std::string(path);
  std::string name = FileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool FileExists(const HostFiles& files, std::string_view path) {
  std::string_view trimmed = TrimSpaces(path);
  if (trimmed.empty()) return false;
  // A wildcard in the path would list some other file; its name never equals the pattern.
  if (trimmed.find_first_of("*?") != std::string_view::npos) return false;
  // The drive map resolves each name without regard to case, as a listing would.
  return files.IsFile(trimmed);
}

std::string ShortPathOf(const HostFiles& files, std::string_view path) {
  constexpr size_t kBuffer = 255;
  std::string result;
  if (files.IsFile(path) || files.IsDirectory(path)) {
    result = std::string(path);
  } else {
    std::string folder = DirectoryOf(path);
    if (folder.empty() || folder.size() == path.size() || !files.IsDirectory(folder)) return "";
    result = folder;
    if (result.back() != '\\') result += '\\';
    result += FileNameOf(path);
  }
  if (result.size() > kBuffer) result.resize(kBuffer);
  return result;
}

bool EnsureDirectory(const HostFiles& files, std::string_view path, bool create) {
  if (files.IsDirectory(path)) return true;
  if (!create) return false;
  // Host paths (LOS.ini may hold them) are split at "/" and, as the drive map reads them, at
  // "\" too (the system joins names to a folder with "\"); Windows paths at "\".
  std::string host_path;
  if (!path.empty() && path.front() == '/') {
    host_path = std::string(path);
    std::replace(host_path.begin(), host_path.end(), '\\', '/');
    path = host_path;
  }
  char separator = !path.empty() && path.front() == '/' ? '/' : '\\';
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = path.find(separator, start);
    parts.emplace_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string level = parts.front() + separator;
  for (size_t i = 1; i + 1 < parts.size(); ++i) {
    level += parts[i] + separator;
    if (!files.IsDirectory(level) && !files.MakeDirectory(level)) return false;
  }
  return true;
}

std::string GetIniValue(const HostFiles& files, std::string_view file, std::string_view section,
                        std::string_view key, std::string_view default_value) {
  return ReadProfileString(files, file, section, key, default_value, 255);
}

bool SetIniValue(const HostFiles& files, std::string_view file, std::string_view section,
                 std::string_view key, std::string_view value) {
  return WriteProfileString(files, file, section, key, value);
}

}  // namespace tarnwick
