// File claims with flock.
#include "platform/file_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick {

FileClaim::~FileClaim() {
  Release();
}

FileClaim::FileClaim(FileClaim&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::optional<FileClaim> FileClaim::Try(const std::filesystem::path& path, bool* busy) {
  bool unused = false;
  bool& later = busy != nullptr ? *busy : unused;
  later = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    later = errno == ENOENT;
    return std::nullopt;
  }
  FileClaim claim(fd);
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    later = errno == EWOULDBLOCK;
    return std::nullopt;
  }
  // The holder before may have removed the file, or put another in its place, before it let
  // go: that file is done with.
  if (!claim.Names(path)) {
    later = true;
    return std::nullopt;
  }
  return claim;
}

bool FileClaim::Names(const std::filesystem::path& path) const {
  struct stat held {};
  struct stat named {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || held.st_nlink == 0) return false;
  if (::lstat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::optional<std::string> FileClaim::Read() const {
  if (fd_ < 0) return std::nullopt;
  std::string bytes;
  // Room for the whole file at once: a big file is not copied as the string grows.
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && status.st_size > 0) {
    bytes.reserve(static_cast<size_t>(status.st_size));
  }
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

BoundedRead FileClaim::Read(std::size_t limit, bool first_line) const {
  return ReadBoundedFrom(fd_, limit, first_line);
}

void FileClaim::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tarnwick
