// The settled-file watch over the host file system.
#include "platform/settled_file.h"

#include "platform/host_fs.h"
#include "support/ascii_text.h"

namespace tarnwick {

namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

std::optional<FileSighting> SightingOf(const fs::path& file) {
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  fs::file_time_type time = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return FileSighting{size, std::chrono::time_point_cast<system_clock::duration>(
                                std::chrono::file_clock::to_sys(time))};
}

}  // namespace

std::optional<fs::path> SettledFileWatch::Find(std::string_view folder, std::string_view name,
                                               system_clock::time_point now) {
  if (folder != folder_ || name != name_ || !folder_host_) {
    folder_ = folder;
    name_ = name;
    folder_host_ = files_.ToHost(folder);
    absent_at_.reset();
    found_.reset();
    if (!folder_host_) return std::nullopt;
  }
  // A file found before is looked at directly while it stays.
  if (found_) {
    std::error_code ec;
    if (fs::is_regular_file(*found_, ec)) return found_;
    found_.reset();
  }
  std::error_code ec;
  fs::file_time_type folder_time = fs::last_write_time(*folder_host_, ec);
  if (ec) {
    // The folder went (or was never there): look it up afresh next time.
    folder_host_.reset();
    return std::nullopt;
  }
  // A folder unchanged since it was listed without the file still lacks it. A folder time
  // within the last second is not trusted: a coarse clock could hide a file made since.
  if (absent_at_ && *absent_at_ == folder_time) return std::nullopt;
  absent_at_.reset();

  fs::path exact = *folder_host_ / std::string(name);
  if (fs::is_regular_file(exact, ec)) return found_ = exact;
  for (fs::directory_iterator it(*folder_host_, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualNoCase(it->path().filename().string(), name) && it->is_regular_file(ec)) {
      return found_ = it->path();
    }
  }
  auto folder_sys = std::chrono::time_point_cast<system_clock::duration>(
      std::chrono::file_clock::to_sys(folder_time));
  if (now - folder_sys >= std::chrono::seconds(1)) absent_at_ = folder_time;
  return std::nullopt;
}

FileState SettledFileWatch::Look(std::string_view folder, std::string_view name,
                                 system_clock::time_point now) {
  std::optional<fs::path> file = Find(folder, name, now);
  std::optional<FileSighting> seen = file ? SightingOf(*file) : std::nullopt;
  if (!seen) {
    pending_.reset();
    return FileState::kAbsent;
  }
  bool old_enough = now - seen->modified >= std::chrono::seconds(1);
  if (old_enough || pending_ == seen) {
    pending_.reset();
    taken_ = seen;
    return FileState::kReady;
  }
  pending_ = seen;
  return FileState::kSettling;
}

bool SettledFileWatch::StillTaken(std::string_view folder, std::string_view name) {
  if (!taken_) return false;
  std::optional<fs::path> host = files_.ToHost(std::string(folder) + std::string(name));
  return host && SightingOf(*host) == taken_;
}

}  // namespace tarnwick
