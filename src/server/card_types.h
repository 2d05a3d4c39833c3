// The payment card types the control knows by the codes the server uses, and the list of
// those a subscriber accepts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct CardType {
  const char* code;
  const char* name;
};

// CardTypesByCode, in the order the card type choice lists them.
inline constexpr CardType kCardTypesByCode[] = {
    {"MC", "Mastercard"},
    {"VISA", "Visa"},
    {"DISC", "Discover"},
    {"AMEX", "American Express"},
};

// The display name of a card type code, or nullptr for a code the control does not know.
// Codes match without regard to letter case, as keys of a keyed list do.
const char* CardTypeName(std::string_view code);

// AcceptedCardTypes before any login narrows them: every known name, in table order.
std::vector<std::string> DefaultAcceptedCardTypes();

}  // namespace tarnwick
