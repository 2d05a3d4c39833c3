// Colour numbers as forms use them: 0x00BBGGRR for plain colours (255 is red, 65535 yellow),
// or 0x80000000 plus an index for the desktop's system colours, resolved when drawn.
#pragma once

#include <string>

namespace tarnwick {

inline constexpr long kColorBlack = 0;
inline constexpr long kColorRed = 255;
inline constexpr long kColorYellow = 65535;
inline constexpr long kColorWhite = 16777215;

// System colours.
inline constexpr long kColorWindowBackground = 0x80000005L;
inline constexpr long kColorWindowText = 0x80000008L;
inline constexpr long kColorHighlight = 0x8000000DL;
inline constexpr long kColorHighlightText = 0x8000000EL;
inline constexpr long kColorButtonFace = 0x8000000FL;
inline constexpr long kColorGrayText = 0x80000011L;
inline constexpr long kColorButtonText = 0x80000012L;
inline constexpr long kColorInfoBackground = 0x80000018L;

// A colour number as 0xRRGGBB; system colours take the classic desktop scheme.
long ColorRgb(long color);

// A colour number as CSS "#rrggbb".
std::string CssColor(long color);

}  // namespace tarnwick
