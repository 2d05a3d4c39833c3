// Watching for one named file in a folder (an LOS's export file) and telling when it is
// safe to read: a program may still be writing it when it first appears.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnwick {

// Size and modification time of a file, as the host reports them.
struct FileSighting {
  std::uintmax_t size = 0;
  std::chrono::system_clock::time_point modified;

  bool operator==(const FileSighting&) const = default;
};

enum class FileState {
  kAbsent,    // no file of that name
  kSettling,  // there, but it changed within the last second: look again next time
  kReady,     // there and settled: read it now
};

// A file is ready once its size and time are the same as at the previous look, or at once
// when its time is a second or more before `now`. The folder's host path and its listing are
// kept between looks, so a look at a folder whose content has not changed costs one stat.
class SettledFileWatch {
 public:
  explicit SettledFileWatch(const HostFiles& files) : files_(files) {}
  // folder is a Windows path ending in "\"; name is matched without regard to case.
  FileState Look(std::string_view folder, std::string_view name,
                 std::chrono::system_clock::time_point now);
  // The file as it was when last found ready; none before that.
  const std::optional<FileSighting>& Taken() const { return taken_; }
  // Whether the file is still the one found ready (same size and time): a file written again
  // since holds another order.
  bool StillTaken(std::string_view folder, std::string_view name);

 private:
  // The host path of the file when it is there, else none.
  std::optional<std::filesystem::path> Find(std::string_view folder, std::string_view name,
                                            std::chrono::system_clock::time_point now);

  const HostFiles& files_;
  std::string folder_;
  std::string name_;
  std::optional<std::filesystem::path> folder_host_;
  // The folder's time when it was last listed and found without the file.
  std::optional<std::filesystem::file_time_type> absent_at_;
  std::optional<std::filesystem::path> found_;
  std::optional<FileSighting> pending_;
  std::optional<FileSighting> taken_;
};

}  // namespace tarnwick
