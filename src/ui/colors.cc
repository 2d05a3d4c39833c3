// Resolution of colour numbers to RGB.
#include "ui/colors.h"

#include <fmt/format.h>

#include <array>

namespace tarnwick {
namespace {

// The classic desktop scheme, by system colour index.
constexpr std::array<long, 25> kSystemRgb = {
    0xD4D0C8,  // scroll bars
    0x3A6EA5,  // desktop
    0x0A246A,  // active title bar
    0x808080,  // inactive title bar
    0xD4D0C8,  // menu bar
    0xFFFFFF,  // window background
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // title bar text
    0xD4D0C8,  // active border
    0xD4D0C8,  // inactive border
    0x808080,  // application workspace
    0x0A246A,  // highlight
    0xFFFFFF,  // highlight text
    0xD4D0C8,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xD4D0C8,  // inactive caption text
    0xFFFFFF,  // 3D highlight
    0x404040,  // 3D dark shadow
    0xD4D0C8,  // 3D light
    0x000000,  // tooltip text
    0xFFFFE1,  // tooltip background
};

}  // namespace

long ColorRgb(long color) {
  if (color & 0x80000000L) {
    long index = color & 0xFF;
    return index < static_cast<long>(kSystemRgb.size()) ? kSystemRgb[index] : 0;
  }
  long red = color & 0xFF;
  long green = (color >> 8) & 0xFF;
  long blue = (color >> 16) & 0xFF;
  return (red << 16) | (green << 8) | blue;
}

std::string CssColor(long color) {
  return fmt::format("#{:06x}", ColorRgb(color));
}

}  // namespace tarnwick
