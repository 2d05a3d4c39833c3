// Case-insensitive property bag.
#include "control/property_bag.h"

#include "support/ascii_text.h"

namespace tarnwick {

// Every read, write and lookup goes through this key, so "Port" and "PORT" name one entry, and the
// later write replaces the earlier.
std::string PropertyBag::Key(std::string_view name) {
  return Lower(name);
}

std::string PropertyBag::Read(std::string_view name, std::string_view default_value) const {
  auto it = values_.find(Key(name));
  // A name written with an empty value returns that empty value, not the default.
  return it == values_.end() ? std::string(default_value) : it->second;
}

void PropertyBag::Write(std::string_view name, std::string_view value) {
  values_[Key(name)] = std::string(value);
}

bool PropertyBag::Has(std::string_view name) const {
  return values_.count(Key(name)) != 0;
}

}  // namespace tarnwick
