// What the card-number box of the order panel does with keys and edits: digits only, the
// length limit of the selected card type, the type picked by the first digit, and the
// hyphenated groups with the caret kept beside the digit it followed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

inline constexpr std::string_view kAmericanExpress = "American Express";

// A text and its caret (the number of characters before it).
struct CardText {
  std::string text;
  int caret = 0;

  bool operator==(const CardText&) const = default;
};

// The card-number box and the card type list beside it.
struct CardEntry {
  CardText box;
  int type_index = -1;  // the selected entry of the card type list, -1 for none

  bool operator==(const CardEntry&) const = default;
};

// The card type a first digit names: "3" American Express, "4" Visa, "5" Mastercard,
// "6" Discover; "" for any other character.
std::string_view CardTypeOfDigit(char first);

// The index of the first item equal to text without regard to letter case, or 0 when none
// is (so a type missing from the list selects its first entry).
int FindListIndex(const std::vector<std::string>& items, std::string_view text);

// KeyPress of the box: Backspace always passes; a digit passes while the text holds at most
// 17 characters (American Express, any letter case) or 18 (any other type, or none); every
// other key is discarded.
bool CardKeyAccepted(std::string_view text, std::string_view selected_type, int key_ascii);

// The digits regrouped 4-4-4-4 (13 or more digits: four groups; 9 to 12: three; 5 to 8: two;
// fewer: the digits alone) and 4-6-5 (11 or more: three groups; 5 to 10: two). Anything but
// a digit is dropped first. The caret stays right after the digit it followed (so after a
// typed digit that now starts a group it moves past the hyphen put before it); one that stood
// just behind a hyphen stays behind the hyphen that follows that digit.
CardText FormatCardNumber(const CardText& box);
CardText FormatAmexNumber(const CardText& box);

// Change of the box (text not empty): with more than one card type, the type of the first
// digit is selected (an unknown first character leaves the selection); then, when the type
// list is shown, the number is regrouped for the selected type. Characters other than digits
// and hyphens, as pasting brings them (blanks, full stops), are dropped in every case.
CardEntry ReformatCardEntry(const CardEntry& entry, const std::vector<std::string>& types,
                            bool types_visible);

// The change handler's guard: showing the reformatted text changes the box again, and that
// nested change must leave the text alone.
class CardNumberReformatter {
 public:
  // Reformats entry and hands the result to show, unless a reformat is already under way
  // (then returns false and does nothing).
  bool Run(const CardEntry& entry, const std::vector<std::string>& types, bool types_visible,
           const std::function<void(const CardEntry&)>& show);

 private:
  bool running_ = false;
};

}  // namespace tarnwick
