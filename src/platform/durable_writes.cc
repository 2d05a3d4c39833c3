// A group of durable writes: temporary files renamed into place as they are written, one
// flush of the group at the end.
#include "platform/durable_writes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowAccess(std::string_view path, const std::string& why) {
  throw ControlError(kErrPathFileAccess,
                     "Path/File access error: cannot write " + std::string(path) + " (" + why +
                         "); check that the folder exists and may be written",
                     "FileSystem");
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

DurableWrites::Folder& DurableWrites::Enter(const fs::path& folder) {
  if (const auto found = folders_.find(folder); found != folders_.end()) return found->second;
  sync_.Enter(folder);
  return folders_[folder];
}

std::string DurableWrites::FindName(const fs::path& folder, Folder& listed, std::string name) {
  std::error_code ec;
  if (listed.names.contains(name) || fs::exists(fs::symlink_status(folder / name, ec))) {
    return name;
  }
  if (!listed.listed) {
    // Listed once for the group; temporary files killed writers left go on the way.
    listed.listed = true;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (RemoveIfAbandoned(entry.path())) continue;
      std::string found = entry.path().filename().string();
      std::string& first = listed.by_lower[Lower(found)];
      if (first.empty() || found < first) first = found;
      listed.names.insert(std::move(found));
    }
  }
  const auto found = listed.by_lower.find(Lower(name));
  return found != listed.by_lower.end() ? found->second : name;
}

void DurableWrites::Write(std::string_view path, std::string_view bytes) {
  const size_t cut = path.find_last_of("\\/");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (cut == std::string_view::npos || name.empty() || name == "." || name == "..") {
    // Not a file in a folder: written on its own.
    files_.WriteFileDurably(path, bytes);
    return;
  }
  const std::optional<fs::path> folder = files_.ToHost(path.substr(0, cut + 1));
  if (!folder) ThrowAccess(path, "no such drive");
  Folder* listed = nullptr;
  try {
    listed = &Enter(*folder);
  } catch (const std::system_error& error) {
    ThrowAccess(path, error.what());
  }
  // A Windows name is found without regard to case, as ToHost finds it.
  const std::string actual =
      path.front() != '/' ? FindName(*folder, *listed, std::string(name)) : std::string(name);
  const fs::path host = *folder / actual;
  files_.HoldWritable(path, host);

  TempFile temp = MakeTempFor(host, ".", 0666);
  if (temp.fd < 0) ThrowAccess(path, std::strerror(errno));
  // The temporary file stays open (and so locked as a live writer's) until it has its name.
  const bool written =
      WriteAll(temp.fd, bytes) && (!sync_.FlushesEachFile(*folder) || ::fsync(temp.fd) == 0);
  const int saved = errno;
  if (!written || ::rename(temp.path.c_str(), host.c_str()) != 0) {
    const std::string why = written ? std::strerror(errno) : std::strerror(saved);
    ::unlink(temp.path.c_str());
    ::close(temp.fd);
    ThrowAccess(path, why);
  }
  if (::close(temp.fd) != 0) ThrowAccess(path, "the disk may be full");
  if (listed->listed && listed->names.insert(actual).second) {
    std::string& first = listed->by_lower[Lower(actual)];
    if (first.empty() || actual < first) first = actual;
  }
  pending_ = true;
}

void DurableWrites::Commit() {
  if (!pending_) return;
  try {
    sync_.Sync();
  } catch (const std::system_error& error) {
    throw ControlError(kErrPathFileAccess,
                       std::string("Path/File access error: the files written could not be "
                                   "flushed to the disk (") +
                           error.what() + "); check that the disk is there and not full",
                       "FileSystem");
  }
  pending_ = false;
}

}  // namespace tarnwick
