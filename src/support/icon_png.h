// Icons for the desktop: the provider's Windows icon file (.ico) turned into the PNG image a
// freedesktop desktop shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The PNG of the largest, deepest image of an icon file: a PNG the file holds is taken as it
// is, a bitmap (1, 4, 8, 24 or 32 bits per pixel, its mask as transparency) is converted.
// Bytes that already are a PNG come back unchanged. nullopt for anything else, or for an icon
// file that is cut short or damaged.
std::optional<std::string> IconToPng(std::string_view bytes);

// RGBA pixels, rows from the top, as a PNG file.
std::string EncodePng(int width, int height, std::string_view rgba);

}  // namespace tarnwick
