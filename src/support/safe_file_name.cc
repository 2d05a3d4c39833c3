// File names made safe from server or LOS data.
#include "support/safe_file_name.h"

namespace tarnwick {

std::string SafeFileName(std::string_view name) {
  std::string safe;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) continue;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) continue;
    safe += c;
  }
  if (safe == "." || safe == "..") safe.clear();
  return safe;
}

}  // namespace tarnwick
