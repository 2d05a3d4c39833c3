// The read-only reflection of forms and controls: every property as a flag, a number, a
// text or a list of texts, so a front end can draw any form without knowing its class.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnwick {

using PropertyValue = std::variant<bool, double, std::string, std::vector<std::string>>;

struct Property {
  std::string_view name;  // always a literal ("Caption", "ListIndex" …)
  PropertyValue value;
};

// The property of that name, or nullptr.
const Property* FindProperty(const std::vector<Property>& properties, std::string_view name);

// A value as one line of text: True/False, a number without a needless fraction, the text,
// or the list items joined with "|". For dumps and test messages.
std::string PropertyText(const PropertyValue& value);

}  // namespace tarnwick
