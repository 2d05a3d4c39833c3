// The sections a settings file never carries.
#include "settings/reg_file.h"

#include <array>

#include "support/ascii_text.h"

namespace tarnwick {

// Compared case-insensitively with the four names, so "login" or "TRUSTEDSERVERS" is also left
// out; an empty section matches none and gives false.
bool IsWorkstationOnlySection(std::string_view section) {
  static constexpr std::array<std::string_view, 4> kSections = {"LastLogin", "Login", "LoginServer",
                                                                "TrustedServers"};
  for (std::string_view name : kSections) {
    if (EqualNoCase(section, name)) return true;
  }
  return false;
}

}  // namespace tarnwick
