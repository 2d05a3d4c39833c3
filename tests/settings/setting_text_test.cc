// The text forms of Booleans and numbers in the settings.
#include "settings/setting_text.h"

#include <gtest/gtest.h>

#include "support/control_error.h"

namespace tarnwick {
namespace {

// Words are matched without regard to case and with surrounding spaces trimmed. Any other text is
// read as a number, and only a zero value, such as "0", "0.0" or "-0", is false; "2.5", ".5" and
// "1E3" are true.
TEST(SettingTextTest, BooleanTexts) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"True", true},   {"true", true}, {"TRUE", true}, {"False", false}, {"fAlSe", false},
      {" True ", true}, {"1", true},    {"-1", true},   {"0", false},     {"0.0", false},
      {"2.5", true},    {".5", true},   {"-0", false},  {"1E3", true},    {" 0 ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BooleanFromText(c.text), c.expected);
  }
  // The written form is always the capitalised word.
  EXPECT_EQ(BooleanText(true), "True");
  EXPECT_EQ(BooleanText(false), "False");
}

TEST(SettingTextTest, TextThatIsNoBooleanIsATypeMismatch) {
  // Text that is neither a Boolean word nor a complete number raises error kErrTypeMismatch. This
  // includes a sign or a point alone, "1e" with no exponent digits, trailing letters and
  // date-style #TRUE#.
  for (const char* text : {"", " ", "yes", "Truee", "T", "1x", "+", ".", "1e", "#TRUE#"}) {
    SCOPED_TRACE(text);
    try {
      BooleanFromText(text);
      ADD_FAILURE() << "read as a Boolean";
    } catch (const ControlError& error) {
      EXPECT_EQ(error.Number(), kErrTypeMismatch);
      EXPECT_EQ(error.Description(), "Type mismatch");
    }
  }
}

}  // namespace
}  // namespace tarnwick
