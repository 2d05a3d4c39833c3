// The card-number box: keys, card type and grouping.
#include "control/card_entry.h"

#include <algorithm>

#include "support/ascii_text.h"

namespace tarnwick {
namespace {

constexpr int kKeyBackspace = 8;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Drops what is neither a digit nor (with keep_hyphens) a hyphen, keeping the caret between
// the same characters.
CardText KeepOnly(const CardText& box, bool keep_hyphens) {
  CardText out;
  const int caret = std::clamp(box.caret, 0, static_cast<int>(box.text.size()));
  for (int i = 0; i < static_cast<int>(box.text.size()); ++i) {
    const char c = box.text[i];
    if (IsDigit(c) || (keep_hyphens && c == '-')) {
      out.text += c;
      if (i < caret) ++out.caret;
    }
  }
  return out;
}

// Regroups the digits of box into groups of the given sizes (the last one open-ended); a
// group starts only when at least one digit is left for it.
CardText Regroup(const CardText& box, std::initializer_list<int> sizes) {
  const CardText digits = KeepOnly(box, false);
  const bool behind_hyphen = box.caret > 0 && box.caret <= static_cast<int>(box.text.size()) &&
                             box.text[box.caret - 1] == '-';
  CardText out;
  size_t next = 0;
  auto size_it = sizes.begin();
  for (size_t i = 0; i < digits.text.size(); ++i) {
    if (i == next && i > 0) out.text += '-';
    if (i == next && size_it != sizes.end()) next += *size_it++;
    out.text += digits.text[i];
    if (static_cast<int>(i) + 1 == digits.caret) out.caret = static_cast<int>(out.text.size());
  }
  // Right after the digit it followed; a caret that stood behind a hyphen stays behind one,
  // so Backspace there goes on deleting digits instead of the hyphen it just passed.
  if (behind_hyphen && out.caret > 0 && out.caret < static_cast<int>(out.text.size()) &&
      out.text[out.caret] == '-') {
    ++out.caret;
  }
  return out;
}

}  // namespace

std::string_view CardTypeOfDigit(char first) {
  switch (first) {
    case '3':
      return kAmericanExpress;
    case '4':
      return "Visa";
    case '5':
      return "Mastercard";
    case '6':
      return "Discover";
    default:
      return "";
  }
}

int FindListIndex(const std::vector<std::string>& items, std::string_view text) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (EqualNoCase(items[i], text)) return static_cast<int>(i);
  }
  return 0;
}

bool CardKeyAccepted(std::string_view text, std::string_view selected_type, int key_ascii) {
  if (key_ascii == kKeyBackspace) return true;
  if (key_ascii < '0' || key_ascii > '9') return false;
  const size_t limit = EqualNoCase(selected_type, kAmericanExpress) ? 17 : 18;
  return text.size() <= limit;
}

CardText FormatCardNumber(const CardText& box) {
  return Regroup(box, {4, 4, 4});
}

CardText FormatAmexNumber(const CardText& box) {
  return Regroup(box, {4, 6});
}

CardEntry ReformatCardEntry(const CardEntry& entry, const std::vector<std::string>& types,
                            bool types_visible) {
  CardEntry out = entry;
  const CardText kept = KeepOnly(entry.box, true);
  if (types.size() > 1 && !kept.text.empty()) {
    const std::string_view type = CardTypeOfDigit(kept.text.front());
    if (!type.empty()) out.type_index = FindListIndex(types, type);
  }
  if (!types_visible) {
    out.box = kept;
    return out;
  }
  const bool amex = out.type_index >= 0 && out.type_index < static_cast<int>(types.size()) &&
                    EqualNoCase(types[out.type_index], kAmericanExpress);
  // Regrouping reads the caret against the text as kept, so a pasted blank before the caret
  // does not count as a hyphen it stood behind.
  out.box = amex ? FormatAmexNumber(kept) : FormatCardNumber(kept);
  return out;
}

bool CardNumberReformatter::Run(const CardEntry& entry, const std::vector<std::string>& types,
                                bool types_visible,
                                const std::function<void(const CardEntry&)>& show) {
  if (running_) return false;
  running_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};
  show(ReformatCardEntry(entry, types, types_visible));
  return true;
}

}  // namespace tarnwick
