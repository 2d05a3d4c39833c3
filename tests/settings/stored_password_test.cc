// The stored form of a remembered password.
#include "settings/stored_password.h"

#include <gtest/gtest.h>

#include "support/windows_1252.h"

namespace tarnwick {
namespace {

TEST(StoredPasswordTest, EncodesEachByteLessItsPosition) {
  struct Case {
    std::string password;
    const char* stored;
  } cases[] = {
      {"abc", "606060"},
      {"", ""},
      {"Zz9!", "5978361D"},  // 0x5A-1, 0x7A-2, 0x39-3, 0x21-4: upper-case digits
      // Codes are Windows-1252, as a store from a Windows workstation holds them.
      {"ÿ", "FE"},
      {"é€", "E87E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(EncodeStoredPassword(c.password), c.stored);
    EXPECT_EQ(DecodeStoredPassword(c.stored), c.password);
  }
}

TEST(StoredPasswordTest, EveryStorablePasswordRoundTrips) {
  std::string printable;
  for (int code = 33; code < 127; ++code) printable += static_cast<char>(code);
  // Each byte from 16 + its position up, at the positions it can take.
  for (const std::string& password :
       {printable.substr(0, 16), std::string("pérez sür"), std::string(20, '~')}) {
    SCOPED_TRACE(password);
    std::string stored = EncodeStoredPassword(password);
    EXPECT_EQ(stored.size(), 2 * Utf8ToWindows1252(password).size());
    EXPECT_EQ(DecodeStoredPassword(stored), password);
  }
}

TEST(StoredPasswordTest, UnstorablePasswordIsNotRemembered) {
  // A code below 16 + its position has no two-digit form, and a character without a
  // Windows-1252 code (or bytes that are not UTF-8) has none at all; storing a garbled one
  // would later log in with a wrong password.
  for (const std::string& password :
       {std::string("\t"), std::string("abcdefghijklmnop q"), std::string(40, '0'),
        std::string("Łódź"), std::string("a\xE9")}) {
    SCOPED_TRACE(password);
    EXPECT_EQ(EncodeStoredPassword(password), "");
  }
}

TEST(StoredPasswordTest, DamagedFormReadsAsNoPassword) {
  for (const char* stored : {"606", "6G60", "0F", "FF", "60 0"}) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(DecodeStoredPassword(stored), "");
  }
  EXPECT_EQ(DecodeStoredPassword("606060"), "abc");
  EXPECT_EQ(DecodeStoredPassword("5a"), "[");  // lower-case digits are read too
}

}  // namespace
}  // namespace tarnwick
