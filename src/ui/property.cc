// Look-up and printing of reflected properties.
#include "ui/property.h"

#include <fmt/format.h>

#include <cmath>

namespace tarnwick {

// A linear scan returning the first match. The pointer points into properties.
const Property* FindProperty(const std::vector<Property>& properties, std::string_view name) {
  for (const Property& property : properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

std::string PropertyText(const PropertyValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "True" : "False";
  if (const double* number = std::get_if<double>(&value)) {
    // Whole numbers print without a fraction: 3.0 gives "3", while 2.5 gives "2.5".
    if (std::floor(*number) == *number) return fmt::format("{}", static_cast<long long>(*number));
    return fmt::format("{}", *number);
  }
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  // The remaining alternative is the list: {"a","b"} becomes "a|b", and an empty list gives "".
  return fmt::format("{}", fmt::join(std::get<std::vector<std::string>>(value), "|"));
}

}  // namespace tarnwick
