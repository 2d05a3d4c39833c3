// Checking that nobody but this user and root can change a file or the folders above it.
#include "platform/file_trust.h"

#include <fmt/format.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/host_fs.h"
#include "support/control_error.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

// True when `gid` is the primary group of `uid` and no other user is listed in it: a user
// private group, whose write bit lets nobody else in.
bool PrivateGroupOf(uid_t uid, gid_t gid) {
  std::vector<char> buffer(16384);
  passwd user{};
  passwd* found_user = nullptr;
  if (getpwuid_r(uid, &user, buffer.data(), buffer.size(), &found_user) != 0 ||
      found_user == nullptr || user.pw_gid != gid) {
    return false;
  }
  const std::string name = user.pw_name;
  std::vector<char> group_buffer(65536);
  group group_entry{};
  group* found_group = nullptr;
  if (getgrgid_r(gid, &group_entry, group_buffer.data(), group_buffer.size(), &found_group) != 0 ||
      found_group == nullptr) {
    return false;
  }
  for (char** member = group_entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (name != *member) return false;
  }
  return true;
}

// Why another user could change the entry `status` describes, or nullopt.
std::optional<std::string> Judge(const fs::path& path, const struct stat& status) {
  const uid_t self = geteuid();
  const std::string described = fmt::format("{} (owner {}, mode {:04o})", path.string(),
                                            UserName(status.st_uid), status.st_mode & 07777);
  if (status.st_uid != self && status.st_uid != 0) {
    return described + " belongs to another user";
  }
  const bool sticky_folder = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
  if ((status.st_mode & S_IWOTH) != 0 && !sticky_folder) {
    return described + " may be written by other users";
  }
  if ((status.st_mode & S_IWGRP) != 0 && !sticky_folder &&
      !PrivateGroupOf(status.st_uid, status.st_gid)) {
    return described + " may be written by its group";
  }
  return std::nullopt;
}

// Checks `path` (with `follow`: what a link there leads to) and each folder above it.
std::optional<std::string> CheckChain(fs::path path, bool follow) {
  for (bool first = true;; first = false) {
    struct stat status {};
    const int result =
        (first && follow) ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    // A link's own owner and mode change nothing: the folder holding it is checked next.
    if (result == 0 && !S_ISLNK(status.st_mode)) {
      if (auto why = Judge(path, status)) return why;
    }
    if (!path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
}

}  // namespace

std::optional<std::string> OtherUserControl(const fs::path& host) {
  const fs::path absolute = host.is_absolute() ? host : fs::absolute(host);
  // The folders named on the way, then those the links lead through to the file itself.
  if (auto why = CheckChain(absolute.lexically_normal(), true)) return why;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(absolute, ec);
  if (ec) return std::nullopt;
  return CheckChain(real, true);
}

std::optional<std::string> OtherUserControlOf(const HostFiles& files, std::string_view path) {
  const std::optional<fs::path> host = files.ToHost(path);
  if (!host) return std::nullopt;
  return OtherUserControl(*host);
}

std::string OtherUserControlMessage(std::string_view path, std::string_view use,
                                    std::string_view why) {
  return fmt::format(
      "Tarnwick does not {} {}: {}, so another user could change what it holds. Make the "
      "file and the folders above it yours and writable by you alone (chown, chmod go-w), "
      "or choose an install folder of your own",
      use, path, why);
}

void RequireOwnFile(const HostFiles& files, std::string_view path, std::string_view use) {
  if (auto why = OtherUserControlOf(files, path)) {
    throw ControlError(kErrPathFileAccess, OtherUserControlMessage(path, use, *why), "Tarnwick");
  }
}

}  // namespace tarnwick
