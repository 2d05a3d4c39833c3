// Luhn check, expiry text and scramble vectors of the card fields.
#include "control/card_number.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each case feeds one string to LuhnValid. As a worked example, in 79927398713 every second digit
// from the right (1, 8, 3, 2, 9) is doubled, and a two-digit product has its digits added, giving
// 2, 7, 6, 4, 9 for 28. The other digits add to 42, so the total is 70, a multiple of 10. A last
// digit of 0 makes it 67, which fails. Blanks around the number are allowed, but a hyphen, a
// letter, or no digit at all fails. "0" passes with a total of 0.
TEST(CardNumberTest, LuhnCheck) {
  struct Case {
    const char* number;
    bool valid;
  };
  const Case cases[] = {
      {"4111111111111111", true},
      {"4111111111111112", false},
      {"378282246310005", true},
      {"5555555555554444", true},
      {"6011111111111117", true},
      {"79927398713", true},
      {"79927398710", false},
      {" 4111111111111111 ", true},
      {"0", true},
      {"4111-1111-1111-1111", false},
      {"", false},
      {"   ", false},
      {"41111111111111a1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(LuhnValid(c.number), c.valid);
  }
}

// The cases expect the scrambled text to be exactly as long as the plain text. They also expect an
// empty string to stay empty.
TEST(CardNumberTest, ScrambleVectors) {
  struct Case {
    const char* plain;
    const char* scrambled;
  };
  const Case cases[] = {
      {"", ""},
      {"1", "A"},
      {"12", "K3"},
      {"0327", "DW82"},
      {"4111111111111111", "JO3YC9MIWS73GCQM"},
      {"378282246310005", "9C8D6P2VJQR0R0M"},
      // Letters are upper-cased first; a character outside the alphabet counts as position 0.
      {"ab-", "5XM"},
      {"AB-", "5XM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(ScrambleCardText(c.plain), c.scrambled);
  }
}

// The month is counted from 0, so 2 is written "03" and 11 is "12". Only the year's last two
// digits are kept, whether it is given as "2030" or "27". RemoveAll drops every match, including
// matches side by side. PadLeft never shortens a text already longer than the width.
TEST(CardNumberTest, ExpiryAndTextHelpers) {
  EXPECT_EQ(CardExpiryText(2, "2027"), "0327");
  EXPECT_EQ(CardExpiryText(11, "2030"), "1230");
  EXPECT_EQ(CardExpiryText(0, "27"), "0127");
  EXPECT_EQ(RemoveAll("4111-1111--1111", "-"), "411111111111");
  EXPECT_EQ(RemoveAll("abcabc", "bc"), "aa");
  EXPECT_EQ(PadLeft("7", 2, '0'), "07");
  EXPECT_EQ(PadLeft("123", 2, '0'), "123");
}

}  // namespace
}  // namespace tarnwick
