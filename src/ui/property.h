// The read-only reflection of forms and controls: every property as a flag, a number, a
// text or a list of texts, so a front end can draw any form without knowing its class.
// Each kind declares a property once, as a Field (its name and the member that holds it);
// the kind's setters assign through that Field and its reflection lists its table of them.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace tarnwick {

using PropertyValue = std::variant<bool, double, std::string, std::vector<std::string>>;

struct Property {
  std::string_view name;  // always a literal ("Caption", "ListIndex" …)
  PropertyValue value;
};

// One property of a kind: the name the reflection shows and the member of Owner behind it.
template <class Owner, class T>
struct Field {
  std::string_view name;
  T Owner::*member;
};

// A member's value as the reflection carries it: numbers of any width as double.
inline PropertyValue Reflect(bool value) {
  return value;
}
inline PropertyValue Reflect(int value) {
  return static_cast<double>(value);
}
inline PropertyValue Reflect(long value) {
  return static_cast<double>(value);
}
inline PropertyValue Reflect(double value) {
  return value;
}
inline PropertyValue Reflect(const std::string& value) {
  return value;
}
inline PropertyValue Reflect(const std::vector<std::string>& value) {
  return value;
}

// Appends every Field of `table` (a std::tuple of Fields) with the value `owner` holds.
template <class Owner, class Table>
void ReflectFields(const Owner& owner, const Table& table, std::vector<Property>& out) {
  std::apply(
      [&](const auto&... field) {
        (out.push_back({field.name, Reflect(owner.*field.member)}), ...);
      },
      table);
}

// The property of that name, or nullptr.
const Property* FindProperty(const std::vector<Property>& properties, std::string_view name);

// A value as one line of text: True/False, a number without a needless fraction, the text,
// or the list items joined with "|". For dumps and test messages.
std::string PropertyText(const PropertyValue& value);

}  // namespace tarnwick
