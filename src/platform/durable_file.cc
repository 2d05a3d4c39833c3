// Crash-safe writes with POSIX file descriptors.
#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tarnwick {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what) {
  throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path.string());
}

// Writes all of `bytes` to fd, then flushes them; closes fd either way.
void WriteAllAndSync(int fd, const std::filesystem::path& path, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      Fail(path, "cannot write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    Fail(path, "cannot flush");
  }
  if (::close(fd) != 0) Fail(path, "cannot close");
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

void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
  // A new file of a random name, made only where no entry of that name exists: a name
  // planted beforehand (a link elsewhere, say) is never written through.
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      Fail(path, "no random name for the temporary file of");
    }
    std::string suffix = ".";
    for (unsigned char byte : random) {
      suffix += "0123456789abcdef"[byte >> 4];
      suffix += "0123456789abcdef"[byte & 0xf];
    }
    temp = path;
    temp += suffix + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) Fail(temp, "cannot create");
  }
  if (fd < 0) Fail(temp, "cannot create");
  try {
    WriteAllAndSync(fd, temp, bytes);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail(path, "cannot rename into");
  }
  SyncFolder(path.parent_path().empty() ? "." : path.parent_path());
}

void AppendDurably(const std::filesystem::path& path, std::string_view bytes) {
  const bool existed = std::filesystem::exists(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) Fail(path, "cannot open");
  WriteAllAndSync(fd, path, bytes);
  if (!existed) SyncFolder(path.parent_path().empty() ? "." : path.parent_path());
}

}  // namespace tarnwick
