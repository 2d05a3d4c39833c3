// Private-profile (INI) files read and written with Windows' semantics, since the LOS
// programs read the files we write and we read theirs.
#pragma once

#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnwick {

// Files are Windows-1252 text, as the LOS programs write them (a file that starts with a UTF-8
// byte-order mark is UTF-8); names and values given and returned here are UTF-8, and a
// character without a Windows-1252 form is written as "?".

// The value of `key` in `section` (both without regard to case; blanks around keys and
// values are ignored; a value in matching quotes is unquoted; a line starting with ";" is a
// comment), cut to buffer_size - 1 characters. `default_value` without its trailing spaces
// when the file, the section or the key is missing.
std::string ReadProfileString(const HostFiles& files, std::string_view file,
                              std::string_view section, std::string_view key,
                              std::string_view default_value, size_t buffer_size);

// Sets `key` in `section` to `value`, making the file and section as needed. Every other
// line of the file stays as it was, byte for byte; a new section follows the last line. False
// when the file cannot be written, when a name or value holds a line break (which would forge
// lines of the file), or when the key starts with ";" or "[" (it could not be read back).
bool WriteProfileString(const HostFiles& files, std::string_view file, std::string_view section,
                        std::string_view key, std::string_view value);

}  // namespace tarnwick
