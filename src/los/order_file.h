// Reading the order file an LOS exported: bounded in size, and only from inside the LOS's
// drive (a link that leads elsewhere is not read).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class FileClaim;
class HostFiles;

// No real order comes near this; a larger file is not read.
inline constexpr std::size_t kMaxOrderFileBytes = std::size_t{16} << 20;

// The bytes of the order file at `path` (with `first_line`, only its first line and its line
// end), read through `claim` when it is held (the file the scan claimed, even if the LOS has
// written another since); nullopt when it is missing or cannot be read. Throws the
// file-access ControlError (75), naming the file, when it is larger than kMaxOrderFileBytes
// or its path leads out of its drive; the file is left where it is.
std::optional<std::string> ReadOrderFile(const HostFiles& files, const FileClaim& claim,
                                         std::string_view path, bool first_line);

}  // namespace tarnwick
