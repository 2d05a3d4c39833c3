// The card-number box: typing and pasting sequences against each accepted-types list, and the
// guard that keeps the box's own rewrite from reformatting twice.
#include "control/card_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

const std::vector<std::string> kAllTypes = {"Mastercard", "Visa", "Discover", "American Express"};
const std::vector<std::string> kNoAmex = {"Visa", "Mastercard"};
const std::vector<std::string> kVisaOnly = {"Visa"};
const std::vector<std::string> kLowerAmex = {"visa", "AMERICAN EXPRESS"};

// The box as the user drives it: a key that passes KeyPress edits the text at the caret as a
// text box does, and every change that leaves text runs the reformat. In keys, '<' is
// Backspace, '[' moves the caret one left and ']' one right.
CardEntry TypeKeys(CardEntry entry, const std::vector<std::string>& types, std::string_view keys) {
  for (const char key : keys) {
    CardText& box = entry.box;
    if (key == '[' || key == ']') {
      box.caret =
          std::clamp(box.caret + (key == '[' ? -1 : 1), 0, static_cast<int>(box.text.size()));
      continue;
    }
    const int code = key == '<' ? 8 : key;
    const std::string selected = entry.type_index >= 0 ? types[entry.type_index] : "";
    if (!CardKeyAccepted(box.text, selected, code)) continue;
    if (code == 8) {
      if (box.caret == 0) continue;
      box.text.erase(--box.caret, 1);
    } else {
      box.text.insert(box.text.begin() + box.caret++, key);
    }
    if (!box.text.empty()) entry = ReformatCardEntry(entry, types, true);
  }
  return entry;
}

// The shown text with the caret drawn as '|'.
std::string Shown(const CardEntry& entry) {
  std::string text = entry.box.text;
  text.insert(static_cast<size_t>(entry.box.caret), "|");
  return text;
}

TEST(CardEntryTest, TypingGroupsSelectsTypeAndLimitsLength) {
  struct Case {
    const std::vector<std::string>* types;
    const char* keys;
    const char* shown;
    int type_index;
  };
  const Case cases[] = {
      // Sixteen digits from 4: 4-4-4-4, Visa; further digits are refused.
      {&kAllTypes, "4111111111111111", "4111-1111-1111-1111|", 1},
      {&kAllTypes, "41111111111111119", "4111-1111-1111-1111|", 1},
      // Fifteen digits from 3: 4-6-5, American Express; the box still takes a sixteenth.
      {&kAllTypes, "378282246310005", "3782-822463-10005|", 3},
      {&kAllTypes, "3782822463100059", "3782-822463-100059|", 3},
      {&kAllTypes, "37828224631000599", "3782-822463-100059|", 3},
      {&kAllTypes, "5555", "5555|", 0},
      {&kAllTypes, "60110", "6011-0|", 2},
      // Letters, blanks, punctuation and hyphens typed are discarded.
      {&kAllTypes, "4a1 1-1.1", "4111-1|", 1},
      // A first digit outside the table leaves the selection.
      {&kAllTypes, "4<9111", "9111|", 1},
      // A type missing from the list selects the first entry; one type is never changed.
      {&kNoAmex, "3782822", "3782-822|", 0},
      {&kNoAmex, "5105", "5105|", 1},
      {&kVisaOnly, "3782822463", "3782-8224-63|", 0},
      // Names compare without regard to case, so this list still groups 4-6-5.
      {&kLowerAmex, "37828224631", "3782-822463-1|", 1},
      // Backspace always works, also over a hyphen and down to nothing.
      {&kAllTypes, "41111<", "4111|", 1},
      {&kAllTypes, "411111<<<<<<<", "|", 1},
      // Editing inside the number keeps the caret beside the digit it followed.
      {&kAllTypes, "41111111[[[[[2", "4111-2|111-1", 1},
      // Backspace behind a hyphen: the caret stays behind it, then passes it, then deletes on.
      {&kAllTypes, "411111111[[[[[<", "4111-|1111", 1},
      {&kAllTypes, "411111111[[[[[<<", "4111|-1111", 1},
      {&kAllTypes, "411111111[[[[[<<<", "411|1-111", 1},
      {&kAllTypes, "411111111[[[[[[<", "4111|-1111-1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The list starts with its first entry selected, as it is filled.
    const CardEntry entry = TypeKeys({{}, 0}, *c.types, c.keys);
    EXPECT_EQ(Shown(entry), c.shown);
    EXPECT_EQ(entry.type_index, c.type_index);
  }
}

TEST(CardEntryTest, PastedNumbersLoseBlanksAndPunctuation) {
  struct Case {
    const char* pasted;
    int caret;
    const char* shown;
    int type_index;
  };
  const Case cases[] = {
      {"4111 1111 1111 1111", 19, "4111-1111-1111-1111|", 1},
      {"4111-1111-1111-1111", 19, "4111-1111-1111-1111|", 1},
      {"3782-8224-6310-005", 18, "3782-822463-10005|", 3},
      {" 4111.1111 ", 5, "4111|-1111", 1},
      {"card 5555 4444", 14, "5555-4444|", 0},
      {"--", 2, "|", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    const CardEntry entry = ReformatCardEntry({{c.pasted, c.caret}, 1}, kAllTypes, true);
    EXPECT_EQ(Shown(entry), c.shown);
    EXPECT_EQ(entry.type_index, c.type_index);
  }
}

TEST(CardEntryTest, HiddenTypeListLeavesDigitsUngrouped) {
  const CardEntry entry = ReformatCardEntry({{"4111 1111-1", 11}, 0}, kAllTypes, false);
  EXPECT_EQ(Shown(entry), "41111111-1|");
  EXPECT_EQ(entry.type_index, 1);
}

TEST(CardEntryTest, GroupingRulesByDigitCount) {
  struct Case {
    const char* digits;
    const char* card;
    const char* amex;
  };
  const Case cases[] = {
      {"1234", "1234", "1234"},
      {"12345", "1234-5", "1234-5"},
      {"1234567890", "1234-5678-90", "1234-567890"},
      {"12345678901", "1234-5678-901", "1234-567890-1"},
      {"1234567890123", "1234-5678-9012-3", "1234-567890-123"},
      {"12345678901234567", "1234-5678-9012-34567", "1234-567890-1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    const int end = static_cast<int>(std::string_view(c.digits).size());
    EXPECT_EQ(FormatCardNumber({c.digits, end}).text, c.card);
    EXPECT_EQ(FormatAmexNumber({c.digits, end}).text, c.amex);
  }
}

TEST(CardEntryTest, KeyLimitsFollowTheSelectedType) {
  const std::string seventeen(17, '1');
  const std::string eighteen(18, '1');
  EXPECT_TRUE(CardKeyAccepted(seventeen, "AMERICAN express", '1'));
  EXPECT_FALSE(CardKeyAccepted(eighteen, "American Express", '1'));
  EXPECT_TRUE(CardKeyAccepted(eighteen, "Visa", '1'));
  EXPECT_FALSE(CardKeyAccepted(eighteen + "1", "", '1'));
  EXPECT_TRUE(CardKeyAccepted(eighteen + "1", "Visa", 8));
  EXPECT_FALSE(CardKeyAccepted("", "Visa", '-'));
  EXPECT_FALSE(CardKeyAccepted("", "Visa", 13));
}

TEST(CardEntryTest, ReformatDoesNotReenterFromItsOwnRewrite) {
  CardNumberReformatter reformatter;
  CardEntry shown;
  int nested_runs = 0;
  // Showing the text changes the box, which runs the change handler again.
  std::function<void(const CardEntry&)> show = [&](const CardEntry& entry) {
    shown = entry;
    if (reformatter.Run(entry, kAllTypes, true, show)) ++nested_runs;
  };
  EXPECT_TRUE(reformatter.Run({{"41111", 5}, 1}, kAllTypes, true, show));
  EXPECT_EQ(Shown(shown), "4111-1|");
  EXPECT_EQ(nested_runs, 0);
  // The guard is down again for the next edit.
  EXPECT_TRUE(reformatter.Run({{"4111-11112", 10}, 1}, kAllTypes, true, show));
  EXPECT_EQ(Shown(shown), "4111-1111-2|");
}

}  // namespace
}  // namespace tarnwick
