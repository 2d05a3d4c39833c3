// What Submit adds to an order's request document before it is sent: the report type the
// user picked, the chosen product and the card fields, scrambled.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "support/xml_document.h"

namespace tarnwick {

// The report type choices of the report-type view and the letter each sends.
inline constexpr std::string_view kJointReport = "Joint";
inline constexpr std::string_view kSeparateReport = "Separate";

// Sets forcerequesttype on the export element to the first letter of choice, upper-cased
// ("J" or "S"); returns the letter ("" for an empty choice, which writes nothing).
std::string SetRequestType(pugi::xml_node order, std::string_view choice);

// Sets productid on the export element; an empty id writes nothing.
void SetProductId(pugi::xml_node order, std::string_view product_id);

// Which card fields Submit refuses: a number (hyphens removed) that is empty or fails the
// Luhn check, an empty name.
struct CardFieldCheck {
  bool number_wrong = false;
  bool name_wrong = false;
  bool Passed() const { return !number_wrong && !name_wrong; }
};
CardFieldCheck CheckCardFields(std::string_view card_text, std::string_view name);

// Adds the creditcard element with CCAccount (the number without hyphens, scrambled),
// CCExpires (MMYY from the month list's index and the year list's text, scrambled) and CCName
// (as typed). held is the export element of a Point order, or the exports element of an X12
// order, whose card goes under its "export" child.
pugi::xml_node AddCreditCard(pugi::xml_node held, std::string_view card_text, int month_index,
                             std::string_view year_text, std::string_view name);

}  // namespace tarnwick
