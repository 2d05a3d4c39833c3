// Report type, product and card fields of an order's request document.
#include "control/order_request.h"

#include "control/card_number.h"
#include "support/xml_helpers.h"

namespace tarnwick {

// Only the first character of choice is used, so "Joint" and "j" both write and return "J"; an
// empty choice returns before any node is touched.
std::string SetRequestType(pugi::xml_node order, std::string_view choice) {
  if (choice.empty()) return "";
  char letter = choice.front();
  // Only ASCII a to z are upper-cased; any other first character, such as a digit, is written
  // unchanged.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const std::string text(1, letter);
  SetNodeText(order, "forcerequesttype", std::string_view(text));
  return text;
}

void SetProductId(pugi::xml_node order, std::string_view product_id) {
  SetNodeText(order, "productid", product_id);
}

CardFieldCheck CheckCardFields(std::string_view card_text, std::string_view name) {
  CardFieldCheck check;
  // Hyphens are removed before the checks, so "4111-1111-1111-1111" is checked as 16 digits; an
  // entry of only hyphens leaves no digits and counts as wrong.
  const std::string digits = RemoveAll(card_text, "-");
  check.number_wrong = digits.empty() || !LuhnValid(digits);
  check.name_wrong = name.empty();
  return check;
}

pugi::xml_node AddCreditCard(pugi::xml_node held, std::string_view card_text, int month_index,
                             std::string_view year_text, std::string_view name) {
  // An exports element gets its card under an export child through the path; any other held node
  // takes creditcard as a direct child.
  const pugi::xml_node card = std::string_view(held.name()) == "exports"
                                  ? CreateNodePath(held, "export/creditcard")
                                  : CreateChildNode(held, "creditcard", false, "");
  SetNodeText(card, "CCAccount", std::string_view(ScrambleCardText(RemoveAll(card_text, "-"))));
  SetNodeText(card, "CCExpires",
              std::string_view(ScrambleCardText(CardExpiryText(month_index, year_text))));
  SetNodeText(card, "CCName", name);
  return card;
}

}  // namespace tarnwick
