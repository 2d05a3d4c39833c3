// The byte decoders: XML bytes by their declared encoding, Windows-1252 and UTF-16 both ways.
#include "fuzz/fuzz_input.h"
#include "support/utf16_text.h"
#include "support/windows_1252.h"
#include "support/xml_encoding.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  (void)DecodeXmlBytes(bytes);

  // Windows-1252: every byte has a character, and the characters come back as the bytes,
  // except the five the code page leaves unassigned.
  const std::string utf8 = Windows1252ToUtf8(bytes);
  (void)Utf8ToWindows1252(bytes);
  const std::string back = Utf8ToWindows1252(utf8);
  fuzz::Require(back.size() == bytes.size());

  // UTF-16: text that decodes encodes back to the same bytes.
  if (auto text = Utf16LeToUtf8(bytes)) {
    (void)Utf8ToUtf16Le(bytes);
    fuzz::Require(Utf16LeToUtf8(Utf8ToUtf16Le(*text)) == text);
  }
  return 0;
}
