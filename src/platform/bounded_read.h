// Reading a file another program hands over (an order file), with a bound on its size and
// the same containment as writes: a link that leads out of the file's drive is not followed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class HostFiles;

struct BoundedRead {
  enum class Outcome {
    kRead,         // `bytes` holds the file (or its first line)
    kMissing,      // no such file, or it cannot be opened or read
    kTooLarge,     // larger than the bound: nothing was read
    kLeavesDrive,  // a link leads out of the file's drive or confined folder: not read
  };
  Outcome outcome = Outcome::kMissing;
  std::string bytes;
  std::size_t size = 0;  // kTooLarge: the file's size
  std::string detail;    // kLeavesDrive: where the link leads; kMissing: why
};

// Where the Windows or host path leads once its links are followed, when that is out of its
// drive (or a folder writes are confined to); nullopt when it stays inside, or does not map.
std::optional<std::string> LeadsOutOfDrive(const HostFiles& files, std::string_view path);

// Reads the open file `fd` from its start, at most `limit` bytes. With `first_line`, only the
// bytes up to and including the first CR or LF are read (and only those count against the
// bound), so a long tail after the record costs nothing.
BoundedRead ReadBoundedFrom(int fd, std::size_t limit, bool first_line);

// ReadBoundedFrom for the file at the Windows or host path; a link out of its drive is not
// followed (kLeavesDrive).
BoundedRead ReadBounded(const HostFiles& files, std::string_view path, std::size_t limit,
                        bool first_line);

}  // namespace tarnwick
