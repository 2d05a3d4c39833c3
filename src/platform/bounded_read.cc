// Bounded reads of handed-over files, held inside their drive as writes are.
#include "platform/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/host_fs.h"
#include "support/control_error.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::optional<std::string> LeadsOutOfDrive(const HostFiles& files, std::string_view path) {
  const std::optional<fs::path> lexical = files.ToHost(path);
  if (!lexical) return std::nullopt;
  try {
    // A write of this path would be held inside the drive (and confined folders): a read is too.
    files.WritableHostPath(path);
    return std::nullopt;
  } catch (const ControlError&) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*lexical, ec);
    return ec ? lexical->string() : real.string();
  }
}

BoundedRead ReadBoundedFrom(int fd, std::size_t limit, bool first_line) {
  BoundedRead read;
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    read.detail = fd < 0 ? "not open" : "not a file";
    return read;
  }
  read.size = static_cast<std::size_t>(status.st_size);
  if (!first_line && read.size > limit) {
    read.outcome = BoundedRead::Outcome::kTooLarge;
    return read;
  }
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.detail = std::strerror(errno);
      return read;
    }
    if (got == 0) break;
    at += got;
    std::string_view piece(chunk, static_cast<std::size_t>(got));
    bool ended = false;
    if (first_line) {
      const std::size_t end = piece.find_first_of("\r\n");
      if (end != std::string_view::npos) {
        piece = piece.substr(0, end + 1);
        ended = true;
      }
    }
    // A file that grew past the bound while read is refused as one that was too large.
    if (read.bytes.size() + piece.size() > limit) {
      read.bytes.clear();
      read.outcome = BoundedRead::Outcome::kTooLarge;
      read.size = std::max<std::size_t>(read.size, limit + 1);
      return read;
    }
    read.bytes.append(piece);
    if (ended) break;
  }
  read.outcome = BoundedRead::Outcome::kRead;
  return read;
}

BoundedRead ReadBounded(const HostFiles& files, std::string_view path, std::size_t limit,
                        bool first_line) {
  BoundedRead read;
  if (std::optional<std::string> real = LeadsOutOfDrive(files, path)) {
    read.outcome = BoundedRead::Outcome::kLeavesDrive;
    read.detail = *real;
    return read;
  }
  const std::optional<fs::path> host = files.ToHost(path);
  if (!host) {
    read.detail = "no such drive";
    return read;
  }
  // The real path, so that no link swapped in after the check is followed.
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(*host, ec);
  FdCloser file{ec ? -1 : open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    read.detail = ec ? ec.message() : std::strerror(errno);
    return read;
  }
  return ReadBoundedFrom(file.fd, limit, first_line);
}

}  // namespace tarnwick
