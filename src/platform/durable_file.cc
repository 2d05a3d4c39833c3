// Crash-safe writes with POSIX file descriptors.
#include "platform/durable_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

namespace tarnwick {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what) {
  throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path.string());
}

// Writes all of `bytes` to fd, then (with `sync`) flushes them; false with errno set when
// either fails.
bool WriteAllAndSync(int fd, std::string_view bytes, bool sync = true) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return !sync || ::fsync(fd) == 0;
}

// File systems whose syncfs writes back every file and entry and commits them: local disks
// (and memory). Network file systems may not carry a whole-system flush to the server, and
// those of sticks and cards may have no journal to commit, so their files are flushed one by
// one.
bool FlushedWhole(int folder_fd) {
  struct statfs stats {};
  if (::fstatfs(folder_fd, &stats) != 0) return false;
  switch (static_cast<unsigned long>(stats.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

constexpr size_t kTempRandomDigits = 16;
// Names tried for a new file before giving up.
constexpr unsigned kMaxAttempts = 100000;

// Whether `file` is a temporary file of the file named `name` (any name when empty).
bool IsTempOf(const std::string& file, const std::string& name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (file.size() < kTempRandomDigits + kSuffix.size() + 2 || !file.ends_with(kSuffix)) {
    return false;
  }
  const size_t digits = file.size() - kSuffix.size() - kTempRandomDigits;
  for (size_t i = digits; i < digits + kTempRandomDigits; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(file[i]))) return false;
  }
  if (file[digits - 1] != '.') return false;
  if (name.empty()) return true;
  const std::string_view stem(file.data(), digits - 1);
  return stem == name || stem == "." + name;
}

}  // namespace

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(folder, "cannot open folder");
  const int result = ::fsync(fd);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (result != 0) Fail(folder, "cannot flush folder");
}

SyncGroup::~SyncGroup() {
  for (auto& [device, file_system] : file_systems_) ::close(file_system.fd);
}

void SyncGroup::Enter(const std::filesystem::path& folder) {
  if (folders_.contains(folder)) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(folder, "cannot open folder");
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    Fail(folder, "cannot open folder");
  }
  FileSystem& file_system = file_systems_[info.st_dev];
  if (file_system.fd < 0) {
    // Opened before anything is written there: syncfs reports write-back errors since then.
    file_system.fd = fd;
    file_system.whole = FlushedWhole(fd);
  } else {
    ::close(fd);
  }
  file_system.folders.push_back(folder);
  folders_.emplace(folder, info.st_dev);
}

bool SyncGroup::FlushesEachFile(const std::filesystem::path& folder) const {
  const auto found = folders_.find(folder);
  return found == folders_.end() || !file_systems_.at(found->second).whole;
}

void SyncGroup::Sync() {
  for (auto& [device, file_system] : file_systems_) {
    if (!file_system.whole) {
      for (const auto& folder : file_system.folders) SyncFolder(folder);
    } else if (::syncfs(file_system.fd) != 0) {
      Fail(file_system.folders.front(), "cannot flush the files written in");
    }
  }
}

TempFile CreateTempFor(const std::filesystem::path& target, std::string_view prefix, mode_t mode) {
  RemoveAbandonedTemps(target);
  return MakeTempFor(target, prefix, mode);
}

TempFile MakeTempFor(const std::filesystem::path& target, std::string_view prefix, mode_t mode) {
  const std::filesystem::path folder =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  // Made without a name and locked before it takes one, so another writer's sweep never
  // sees a live file unlocked.
  int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (unnamed >= 0) ::flock(unnamed, LOCK_EX);
  const std::string fd_link = "/proc/self/fd/" + std::to_string(unnamed);
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char random[kTempRandomDigits / 2];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
    std::string name(prefix);
    name += target.filename().string() + ".";
    for (unsigned char byte : random) {
      name += "0123456789abcdef"[byte >> 4];
      name += "0123456789abcdef"[byte & 0xf];
    }
    TempFile temp{-1, folder / (name + ".tmp")};
    if (unnamed >= 0) {
      // A link never replaces a name, so a name planted beforehand is never written through.
      if (::linkat(AT_FDCWD, fd_link.c_str(), AT_FDCWD, temp.path.c_str(), AT_SYMLINK_FOLLOW) ==
          0) {
        temp.fd = unnamed;
        return temp;
      }
      if (errno == EEXIST) continue;
      // No /proc to name it through: made by name like the rest.
      ::close(unnamed);
      unnamed = -1;
    }
    // A file system without unnamed files: made exclusively, then locked (another writer's
    // sweep may take it between the two).
    temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (temp.fd >= 0) {
      ::flock(temp.fd, LOCK_EX);
      return temp;
    }
    if (errno != EEXIST) return temp;
  }
  if (unnamed >= 0) ::close(unnamed);
  return TempFile{-1, {}};
}

void RemoveAbandonedTemps(const std::filesystem::path& target) {
  const std::filesystem::path folder =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  const std::string name = target.filename().string();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::filesystem::path& path = entry.path();
    if (IsTempOf(path.filename().string(), name)) RemoveIfAbandoned(path);
  }
}

bool RemoveIfAbandoned(const std::filesystem::path& file) {
  if (!IsTempOf(file.filename().string(), "")) return false;
  // A writer holds its file locked until the file has its final name; a lock taken here
  // means the writer is gone.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.c_str()) == 0;
  ::close(fd);
  return gone;
}

void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
  TempFile temp = CreateTempFor(path, "", 0600);
  if (temp.fd < 0) Fail(path, "cannot create the temporary file of");
  // The file is closed (and so unlocked) only once it has its name.
  if (!WriteAllAndSync(temp.fd, bytes)) {
    const int saved = errno;
    ::unlink(temp.path.c_str());
    ::close(temp.fd);
    errno = saved;
    Fail(temp.path, "cannot write");
  }
  if (::rename(temp.path.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.path.c_str());
    ::close(temp.fd);
    errno = saved;
    Fail(path, "cannot rename into");
  }
  if (::close(temp.fd) != 0) Fail(path, "cannot close");
  SyncFolder(path.parent_path().empty() ? "." : path.parent_path());
}

NewFile WriteNewFileDurably(const std::filesystem::path& folder, std::string_view bytes,
                            const std::function<std::string(unsigned attempt)>& name) {
  SyncGroup group;
  group.Enter(folder);
  NewFile made = WriteNewFile(folder, bytes, name, group);
  group.Sync();
  return made;
}

namespace {

// WriteNewFile where files cannot be made without a name: made under a temporary name, then
// linked under its own.
NewFile WriteNewFileThroughTemp(const std::filesystem::path& folder, std::string_view bytes,
                                const std::function<std::string(unsigned attempt)>& name,
                                SyncGroup& group) {
  TempFile temp = CreateTempFor(folder / "new", "", 0600);
  if (temp.fd < 0) Fail(folder, "cannot create a temporary file in");
  // The temporary file is locked from its making; the lock goes on with the file under its
  // new name and is the writer's claim.
  NewFile made{"", FileClaim(temp.fd)};
  const auto drop_temp = [&] {
    const int saved = errno;
    ::unlink(temp.path.c_str());
    errno = saved;
  };
  if (!WriteAllAndSync(temp.fd, bytes, group.FlushesEachFile(folder))) {
    drop_temp();
    Fail(temp.path, "cannot write");
  }
  // A link never replaces a file: a name another writer took makes this one try the next.
  for (unsigned attempt = 0; made.name.empty(); ++attempt) {
    const std::string candidate = name(attempt);
    if (::link(temp.path.c_str(), (folder / candidate).c_str()) == 0) {
      made.name = candidate;
    } else if (errno != EEXIST || attempt + 1 == kMaxAttempts) {
      drop_temp();
      Fail(folder / candidate, "cannot name");
    }
  }
  ::unlink(temp.path.c_str());
  return made;
}

}  // namespace

NewFile WriteNewFile(const std::filesystem::path& folder, std::string_view bytes,
                     const std::function<std::string(unsigned attempt)>& name, SyncGroup& group) {
  // Made without a name, locked, written and then linked under its first free name: nothing
  // is seen before it is whole, and a writer killed on the way leaves nothing behind.
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    // The lock goes on with the file under its name and is the writer's claim.
    ::flock(unnamed, LOCK_EX);
    NewFile made{"", FileClaim(unnamed)};
    if (!WriteAllAndSync(unnamed, bytes, group.FlushesEachFile(folder))) {
      Fail(folder, "cannot write a new file in");
    }
    const std::string fd_link = "/proc/self/fd/" + std::to_string(unnamed);
    for (unsigned attempt = 0; attempt < kMaxAttempts; ++attempt) {
      const std::string candidate = name(attempt);
      // A link never replaces a file: a name another writer took makes this one try the next.
      if (::linkat(AT_FDCWD, fd_link.c_str(), AT_FDCWD, (folder / candidate).c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
        made.name = candidate;
        return made;
      }
      if (errno == ENOENT && attempt == 0) break;  // no /proc to name it through
      if (errno != EEXIST) Fail(folder / candidate, "cannot name");
    }
    errno = EEXIST;
    Fail(folder, "cannot name a new file in");
  }
  return WriteNewFileThroughTemp(folder, bytes, name, group);
}

void AppendDurably(const std::filesystem::path& path, std::string_view bytes) {
  const bool existed = std::filesystem::exists(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) Fail(path, "cannot open");
  if (!WriteAllAndSync(fd, bytes)) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    Fail(path, "cannot write");
  }
  if (::close(fd) != 0) Fail(path, "cannot close");
  if (!existed) SyncFolder(path.parent_path().empty() ? "." : path.parent_path());
}

}  // namespace tarnwick
