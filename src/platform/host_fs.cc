// Mapping Windows paths onto the host file system.
#include "platform/host_fs.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/drive_map.h"
#include "platform/durable_file.h"
#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick {
namespace fs = std::filesystem;
using hostfs::EntryKind;

namespace {

bool LessNoCase(const std::string& a, const std::string& b) {
  int order = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()) && order == 0; ++i) {
    order = static_cast<unsigned char>(LowerLetter(a[i])) -
            static_cast<unsigned char>(LowerLetter(b[i]));
  }
  if (order != 0) return order < 0;
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::string> SplitComponents(std::string_view rest) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  // Fold "." and ".."; ".." never climbs above the drive's folder.
  std::vector<std::string> folded;
  for (auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!folded.empty()) folded.pop_back();
      continue;
    }
    folded.push_back(std::move(p));
  }
  return folded;
}

// Finds `name` in `folder`: exactly, else the first entry equal without regard to case.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / name, ec))) return name;
  // A name without a letter has no other spelling: the folder need not be listed ("12.200",
  // looked for once per report the folder holds already).
  if (std::none_of(name.begin(), name.end(),
                   [](char c) { return LowerLetter(c) != c || UpperLetter(c) != c; })) {
    return std::nullopt;
  }
  std::vector<std::string> matches;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string candidate = entry.path().filename().string();
    if (EqualNoCase(candidate, name)) matches.push_back(candidate);
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

bool GlobNoCase(std::string_view pattern, std::string_view name) {
  // Iterative matcher with one backtrack point per "*": linear in practice, no recursion.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || LowerLetter(pattern[p]) == LowerLetter(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

[[noreturn]] void ThrowAccess(std::string_view path, const std::string& why) {
  throw ControlError(kErrPathFileAccess,
                     "Path/File access error: cannot write " + std::string(path) + " (" + why +
                         "); check that the folder exists and may be written",
                     "FileSystem");
}

}  // namespace

std::optional<fs::path> HostFiles::ToHost(std::string_view path) const {
  if (path.empty()) return std::nullopt;
  // A host path is used without case lookups; "\" separates as "/" does (the system joins
  // names to a folder with "\"), and "." and ".." are folded.
  if (path.front() == '/') {
    fs::path host = "/";
    for (const auto& part : SplitComponents(path)) host /= part;
    return host;
  }
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
    return std::nullopt;
  auto folder = drives_.FolderOf(path[0]);
  if (!folder) return std::nullopt;
  fs::path host = *folder;
  bool resolving = true;
  for (const auto& part : SplitComponents(path.substr(2))) {
    if (resolving) {
      if (auto found = FindEntry(host, part)) {
        host /= *found;
        continue;
      }
      resolving = false;
    }
    host /= part;
  }
  return host;
}

bool HostFiles::IsFile(std::string_view path) const {
  auto host = ToHost(path);
  std::error_code ec;
  return host && fs::is_regular_file(*host, ec);
}

bool HostFiles::IsDirectory(std::string_view path) const {
  auto host = ToHost(path);
  std::error_code ec;
  return host && fs::is_directory(*host, ec);
}

bool hostfs::WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      GlobNoCase(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  if (!pattern.empty() && pattern.back() == '.' && pattern != "." && pattern != "..") {
    return name.find('.') == std::string_view::npos &&
           GlobNoCase(pattern.substr(0, pattern.size() - 1), name);
  }
  return GlobNoCase(pattern, name);
}

std::vector<std::string> HostFiles::List(std::string_view pattern, EntryKind kind) const {
  size_t cut = pattern.find_last_of("\\/");
  std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  std::vector<std::string> names;
  auto host = ToHost(folder);
  if (!host || mask.empty()) return names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(*host, ec)) {
    std::error_code type_ec;
    bool is_dir = entry.is_directory(type_ec);
    if ((kind == EntryKind::kFiles && is_dir) || (kind == EntryKind::kDirectories && !is_dir))
      continue;
    std::string name = entry.path().filename().string();
    if (hostfs::WildcardMatch(mask, name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

std::optional<std::string> HostFiles::ReadFile(std::string_view path) const {
  auto host = ToHost(path);
  std::error_code ec;
  if (!host || !fs::is_regular_file(*host, ec)) return std::nullopt;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

namespace {

// True when `path` is `folder` or lies inside it (both without links, "." or "..").
bool Inside(const fs::path& folder, const fs::path& path) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
         folder.end();
}

// Refuses a write at `host` (the mapped `path`) whose real path leaves `root` (a real
// path), naming `what` the write may not leave.
void HoldInside(std::string_view path, const fs::path& host, const fs::path& root,
                const std::string& what) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(host, ec);
  if (ec) ThrowAccess(path, ec.message());
  if (!Inside(root, real)) {
    ThrowAccess(path, fmt::format("it leads out of {} to {}", what, real.string()));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// The host path to write `path` at. A path on a drive must stay in the drive's folder once
// links are followed: a link planted inside a drive folder cannot lead a write elsewhere.
// A path inside a confined folder must stay inside that folder the same way.
fs::path HostFiles::WritableHost(std::string_view path) const {
  auto host = ToHost(path);
  if (!host) ThrowAccess(path, "no such drive");
  HoldWritable(path, *host);
  return *host;
}

void HostFiles::HoldWritable(std::string_view path, const fs::path& host) const {
  if (path.empty()) ThrowAccess(path, "no file named");
  std::error_code ec;
  if (path.front() != '/') {
    const std::optional<fs::path> drive = drives_.FolderOf(path[0]);
    if (!drive) ThrowAccess(path, "no such drive");
    const fs::path root = fs::weakly_canonical(*drive, ec);
    if (ec) ThrowAccess(path, ec.message());
    HoldInside(path, host, root,
               fmt::format("drive {}",
                           static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) +
                   ":");
  }
  for (const std::string& folder : write_roots_) {
    const std::optional<fs::path> lexical = ToHost(folder);
    if (!lexical || !Inside(*lexical, host)) continue;
    const fs::path root = fs::weakly_canonical(*lexical, ec);
    if (ec) continue;
    HoldInside(path, host, root, "the folder " + folder);
  }
}

// Replaces the file's content through a new temporary file beside it; with `durable`, the
// bytes reach the disk before the rename and the folder's entry after it.
void HostFiles::ReplaceFile(std::string_view path, std::string_view bytes, bool durable) const {
  const fs::path host = WritableHost(path);
  TempFile temp = CreateTempFor(host, ".", 0666);
  if (temp.fd < 0) ThrowAccess(path, std::strerror(errno));
  // The temporary file stays open (and so locked as a live writer's) until it has its name.
  const bool written = WriteAll(temp.fd, bytes) && (!durable || fsync(temp.fd) == 0);
  std::error_code ec;
  // The rename replaces a link at the target itself, never the file it points to.
  if (written) fs::rename(temp.path, host, ec);
  if (!written || ec) {
    std::error_code ignored;
    fs::remove(temp.path, ignored);
    close(temp.fd);
    ThrowAccess(path, written ? ec.message() : "the disk may be full");
  }
  if (close(temp.fd) != 0) ThrowAccess(path, "the disk may be full");
  if (!durable) return;
  try {
    SyncFolder(host.parent_path());
  } catch (const std::system_error& error) {
    ThrowAccess(path, error.what());
  }
}

fs::path HostFiles::WritableHostPath(std::string_view path) const {
  return WritableHost(path);
}

void HostFiles::ConfineWritesTo(std::string_view folder) {
  if (folder.empty()) return;
  if (std::find(write_roots_.begin(), write_roots_.end(), folder) == write_roots_.end()) {
    write_roots_.emplace_back(folder);
  }
}

void HostFiles::WriteFile(std::string_view path, std::string_view bytes) const {
  ReplaceFile(path, bytes, false);
}

void HostFiles::WriteFileDurably(std::string_view path, std::string_view bytes) const {
  ReplaceFile(path, bytes, true);
}

void HostFiles::AppendFile(std::string_view path, std::string_view bytes) const {
  const fs::path host = WritableHost(path);
  int fd = open(host.c_str(), O_CREAT | O_APPEND | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) ThrowAccess(path, std::strerror(errno));
  const bool written = WriteAll(fd, bytes);
  if (close(fd) != 0 || !written) ThrowAccess(path, "the disk may be full");
}

bool HostFiles::RemoveFile(std::string_view path) const {
  auto host = ToHost(path);
  std::error_code ec;
  return host && fs::is_regular_file(*host, ec) && fs::remove(*host, ec);
}

bool HostFiles::RenameFileNoReplace(std::string_view from, std::string_view to) const {
  auto source = ToHost(from);
  auto target = ToHost(to);
  std::error_code ec;
  if (!source || !target || !fs::is_regular_file(*source, ec)) return false;
  return ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0;
}

bool HostFiles::MakeDirectory(std::string_view path) const {
  auto host = ToHost(path);
  std::error_code ec;
  if (!host) return false;
  fs::create_directory(*host, ec);
  return fs::is_directory(*host, ec);
}

hostfs::DriveInfo HostFiles::GetDriveInfo(char letter) const {
  hostfs::DriveInfo info;
  auto folder = drives_.FolderOf(letter);
  if (!folder) return info;
  struct statfs stats {};
  if (statfs(folder->c_str(), &stats) != 0) {
    info.type = "Fixed";
    return info;
  }
  info.ready = access(folder->c_str(), R_OK | X_OK) == 0;
  switch (static_cast<unsigned long>(stats.f_type)) {
    case 0x01021994UL:  // tmpfs
    case 0x858458f6UL:  // ramfs
      info.type = "RAM Disk";
      break;
    case 0x6969UL:      // nfs
    case 0x517BUL:      // smb
    case 0xFF534D42UL:  // cifs
    case 0xFE534D42UL:  // smb2
    case 0x65735546UL:  // fuse (sshfs and other remote mounts)
      info.type = "Network";
      break;
    case 0x9660UL:      // iso9660
    case 0x15013346UL:  // udf
      info.type = "CD-ROM";
      break;
    case 0x4d44UL:      // vfat, the file system of sticks and cards
    case 0x2011BAB0UL:  // exfat
      info.type = "Removable";
      break;
    default:
      info.type = "Fixed";
  }
  return info;
}

std::string HostFiles::MakeTempFileName(std::string_view folder, std::string_view prefix) const {
  // Numbers are tried from a point that differs from call to call; a name taken already
  // (by another writer too) is skipped, as the file is made only when new.
  auto counter =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<unsigned>(getpid()) << 16);
  std::string base(folder);
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  auto host_folder = ToHost(base);
  std::error_code ec;
  if (!host_folder || !fs::is_directory(*host_folder, ec)) return "";
  std::string stem(prefix.substr(0, 3));
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    unsigned number = (counter++ & 0xFFFFu);
    if (number == 0) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number);
    std::string name = stem + hex + ".TMP";
    fs::path host = *host_folder / name;
    int fd = open(host.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return base + name;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace tarnwick
