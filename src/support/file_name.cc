// Reducing outside data to a single file name.
#include "support/file_name.h"

namespace tarnwick {

std::string FileNameFrom(std::string_view name) {
  std::string kept;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) continue;
    kept += c;
  }
  while (!kept.empty() && (kept.back() == '.' || kept.back() == ' ')) kept.pop_back();
  // Only dots and blanks are left of a name like ". ." or "..": nothing is left.
  if (kept.find_first_not_of(". ") == std::string::npos) kept.clear();
  return kept;
}

}  // namespace tarnwick
