// Settings import: a registry-editor file of the program's branch read back into the store,
// whole or not at all.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_store.h"

namespace tarnwick {

// The largest file and value an import takes; settings are short texts.
inline constexpr std::size_t kMaxRegFileBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxRegValueBytes = std::size_t{64} << 10;

// A file the import refuses: the line (1-based; 0 for the file as a whole) and why.
class RegFileError : public std::runtime_error {
 public:
  RegFileError(int line, const std::string& reason);
  int Line() const { return line_; }

 private:
  int line_;
};

struct RegFileValue {
  std::string section;
  std::string key;
  std::string value;
};

// What a file holds for the store, and notes on what it held that is left aside
// ("line 7: ...").
struct RegFileContent {
  std::vector<RegFileValue> values;
  std::vector<std::string> notes;
};

// Reads a registry-editor file of the program's branch: the version 5 header, UTF-16LE with
// a byte-order mark, UTF-8 with one, or Windows-1252; lines ending in CR LF or LF; keys of the
// branch and its sections; "name"="text" values (with \\ and \" escapes) and hex(1): text
// values. Left aside with a note: default (@) values, other hex and dword values, deletions
// of keys and values, workstation-only sections. Anything else raises RegFileError naming
// the line.
RegFileContent ReadRegFile(std::string_view bytes);

// Reads the file and writes its values into the store in one transaction: every value or,
// when the file is refused or the store fails, none.
RegFileContent ImportSettings(SettingsStore& store, std::string_view bytes);

}  // namespace tarnwick
