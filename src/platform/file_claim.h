// A claim on a file that two controls of one workstation could both take up (an order file,
// a spooled answer): an exclusive lock (flock) on the file itself, held for as long as the
// claim lives. The kernel drops it when its process dies, so a killed agent's file is taken
// up again, by one claimant.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/bounded_read.h"

namespace tarnwick {

class FileClaim {
 public:
  FileClaim() = default;
  // Takes over a descriptor that holds the lock already.
  explicit FileClaim(int locked_fd) : fd_(locked_fd) {}
  ~FileClaim();
  FileClaim(FileClaim&& other) noexcept;
  FileClaim& operator=(FileClaim&& other) noexcept;
  FileClaim(const FileClaim&) = delete;
  FileClaim& operator=(const FileClaim&) = delete;

  // Claims the file `path` names (never through a link); none when it is missing, is not a
  // regular file, cannot be opened, or another claim holds it. `busy`, if given, tells the
  // cases to look at again later (another claim holds it, or it went or was replaced while it
  // was being claimed) from those that claiming cannot mend.
  static std::optional<FileClaim> Try(const std::filesystem::path& path, bool* busy = nullptr);

  bool Held() const { return fd_ >= 0; }
  // Whether `path` still names the claimed file: not removed, nor replaced by another file.
  bool Names(const std::filesystem::path& path) const;
  // The claimed file's bytes; none when they cannot be read.
  std::optional<std::string> Read() const;
  // The claimed file's bytes, at most `limit` of them (with `first_line`, only its first line).
  BoundedRead Read(std::size_t limit, bool first_line) const;
  // Lets the file go: another claimant may take it up.
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace tarnwick
