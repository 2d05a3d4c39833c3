// Tests of the UTF-8 / Windows-1252 conversion.
#include "support/windows_1252.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

// The assigned bytes 0x80-0x9F against the characters the code page names for them.
TEST(Windows1252Test, HighControlRangeMapsToItsCharacters) {
  const std::string bytes =
      "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
      "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F";
  const std::string utf8 = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
  EXPECT_EQ(Windows1252ToUtf8(bytes), utf8);
  EXPECT_EQ(Utf8ToWindows1252(utf8), bytes);
}

TEST(Windows1252Test, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Windows1252Test, ToWindows1252) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Tarnwick\\", "C:\\Program Files\\Tarnwick\\"},
      {"Pré ÿ ©", "Pr\xE9 \xFF \xA9"},
      {"a\xC2\xA0"
       "b",
       "a\xA0"
       "b"},  // no-break space
      // No Windows-1252 form: one "?" per character, whatever its UTF-8 length.
      {"Łódź",
       "?\xF3"
       "d?"},
      {"x😀y", "x?y"},
      {"\xEF\xBF\xBD", "?"},  // the replacement character itself
      // Malformed UTF-8: a "?" per byte that starts no valid character.
      {"a\xC3", "a?"},
      {"\xC0\xAFz", "??z"},     // overlong "/"
      {"\xED\xA0\x80", "???"},  // a UTF-16 surrogate
      {"\xE9t\xE9", "?t?"},     // Windows-1252 passed by mistake
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes);
  }
}

TEST(Windows1252Test, UnassignedBytesReadAsControlCharacters) {
  EXPECT_EQ(Windows1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_EQ(Windows1252ToUtf8("caf\xE9"), "café");
}

}  // namespace
}  // namespace tarnwick
