// Card type codes and names.
#include "server/card_types.h"

#include <algorithm>
#include <cctype>

namespace tarnwick {

const char* CardTypeName(std::string_view code) {
  for (const CardType& type : kCardTypesByCode) {
    std::string_view known = type.code;
    // The size check comes first, so std::equal never reads past the end of `code`. For example,
    // "visa" and "ViSa" both give "Visa".
    if (known.size() == code.size() &&
        std::equal(known.begin(), known.end(), code.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return type.name;
    }
  }
  return nullptr;
}

std::vector<std::string> DefaultAcceptedCardTypes() {
  std::vector<std::string> names;
  // Names are returned in table order, one for each entry, and codes are not included.
  for (const CardType& type : kCardTypesByCode) names.emplace_back(type.name);
  return names;
}

}  // namespace tarnwick
