// Settings files: any .reg file read, and values exported and imported back. The first byte
// picks: a file to read, or fields section, key, value to carry through an export.
#include <unistd.h>

#include <filesystem>

#include "fuzz/fuzz_input.h"
#include "platform/settings_backend.h"
#include "settings/reg_export.h"
#include "settings/reg_import.h"
#include "settings/settings_store.h"
#include "support/utf16_text.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    try {
      (void)ReadRegFile(fuzz::Text(data + 1, size - 1));
    } catch (const RegFileError&) {
      // A refused file names its line; refusing is a reader's right.
    }
    return 0;
  }
  const std::vector<std::string> fields = fuzz::Fields(data + 1, size - 1, 3);
  // The program keeps its settings in UTF-8 without NULs (a registry file cannot hold one):
  // other bytes are no setting it makes.
  for (const std::string& field : fields) {
    if (field.find('\0') != std::string::npos || Utf16LeToUtf8(Utf8ToUtf16Le(field)) != field) {
      return 0;
    }
  }
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tarnwick-fuzz-" + std::to_string(getpid()) + ".db");
  std::filesystem::remove(file);
  RegFileText text;
  {
    SettingsStore store(OpenSettingsBackend(file));
    try {
      store.SaveSetting(fields[0], fields[1], fields[2]);
    } catch (const std::exception&) {
      std::filesystem::remove(file);
      return 0;  // a name the store refuses
    }
    text = WriteRegFile(store);
  }
  std::filesystem::remove(file);
  RegFileContent content;
  try {
    content = ReadRegFile(EncodeRegFile(text.text));
  } catch (const RegFileError&) {
    fuzz::Require(false);  // what the export wrote, the import must read
  }
  fuzz::Require(content.values.size() == static_cast<size_t>(text.value_count));
  for (const RegFileValue& value : content.values) fuzz::Require(value.value == fields[2]);
  return 0;
}
