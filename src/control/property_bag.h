// The property bag the page initializes the control from: text values by name, names
// compared without regard to case.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tarnwick {

class PropertyBag {
 public:
  std::string Read(std::string_view name, std::string_view default_value = "") const;
  void Write(std::string_view name, std::string_view value);
  bool Has(std::string_view name) const;

 private:
  static std::string Key(std::string_view name);
  std::map<std::string, std::string> values_;  // by lower-cased name
};

}  // namespace tarnwick
