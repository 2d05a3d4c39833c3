// Profile (INI) files: any file content read, and a value written into it read back. Fields:
// section, key, value, then the file's content.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_input.h"
#include "platform/host_fs.h"
#include "platform/profile_file.h"

using namespace tarnwick;

namespace {

// A file of this process's own in the temporary folder.
const std::string& ProfilePath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("tarnwick-fuzz-" + std::to_string(getpid()) + ".ini"))
                                      .string();
  return path;
}

bool PlainAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> fields = fuzz::Fields(data, size, 4);
  const std::string& section = fields[0];
  const std::string& key = fields[1];
  const std::string& value = fields[2];
  const std::string& path = ProfilePath();
  static const HostFiles files;  // host paths need no drive
  std::ofstream(path, std::ios::binary | std::ios::trunc) << fields[3];
  (void)ReadProfileString(files, path, section, key, "default", 255);
  const bool written = WriteProfileString(files, path, section, key, value);
  // A plain value (no blanks or quotes at its ends, which reads take off) reads back as
  // written, whatever the file held before.
  const bool plain = PlainAscii(section) && PlainAscii(key) && PlainAscii(value) &&
                     value.size() < 255 && key.find('=') == std::string::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' ' &&
                                        value.front() != '"' && value.front() != '\''));
  if (written && plain) {
    fuzz::Require(ReadProfileString(files, path, section, key, "(none)", 255) == value);
  }
  std::remove(path.c_str());
  return 0;
}
