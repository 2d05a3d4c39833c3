// The sandbox's reading of scrambled card fields and its card checks.
#include "app/sandbox/card_check.h"

#include <gtest/gtest.h>

#include "control/card_number.h"

namespace tarnwick::sandbox {
namespace {

TEST(CardCheckTest, UnscrambleUndoesTheScramble) {
  for (const char* plain : {"4111111111111111", "378282246310005", "0327", "1299", "0", "",
                            "ABCXYZ0987654321", "6011000990139424"}) {
    SCOPED_TRACE(plain);
    // The round trip covers many lengths, the empty string and letters.
    EXPECT_EQ(UnscrambleCardText(ScrambleCardText(plain)), plain);
  }
  // This fixed pair pins the scramble's exact output, not just the round trip.
  EXPECT_EQ(UnscrambleCardText("JO3YC9MIWS73GCQM"), "4111111111111111");
  // A dash or lowercase letters make the text unreadable, which gives nullopt.
  EXPECT_EQ(UnscrambleCardText("JO3Y-9MIW"), std::nullopt);
  EXPECT_EQ(UnscrambleCardText("jo3y"), std::nullopt);
}

TEST(CardCheckTest, RefusesNumbersExpiriesAndNamesThatCannotPay) {
  // Expiry strings are MMYY. Against December 2026, "1226" still pays and "1126" has expired.
  const CardMonth today{2026, 12};
  struct Case {
    const char* number;
    const char* expiry;
    const char* name;
    const char* refusal;
  };
  // An empty refusal means the card is accepted. Months 00 and 13, three digits and a blank name
  // are each refused. A number one digit off from the accepted one is refused, as are an empty
  // number and one containing a letter.
  const Case cases[] = {
      {"4111111111111111", "1226", "J Smith", ""},
      {"4111111111111111", "0127", "J Smith", ""},
      {"4111111111111111", "1126", "J Smith", "The credit card has expired."},
      {"4111111111111111", "1299", "J Smith", ""},
      {"4111111111111111", "0000", "J Smith", "The credit card's expiry date is not valid."},
      {"4111111111111111", "1327", "J Smith", "The credit card's expiry date is not valid."},
      {"4111111111111111", "127", "J Smith", "The credit card's expiry date is not valid."},
      {"4111111111111111", "1227", " ", "The name on the credit card is missing."},
      {"4111111111111112", "1227", "J Smith", "The credit card number is not valid."},
      {"", "1227", "J Smith", "The credit card number is not valid."},
      {"41111111111111A1", "1227", "J Smith", "The credit card number is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " " + c.expiry);
    EXPECT_EQ(CardRefusal(c.number, c.expiry, c.name, today), c.refusal);
  }
}

}  // namespace
}  // namespace tarnwick::sandbox
