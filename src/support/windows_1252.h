// Windows "ANSI" text (code page 1252), the encoding of the files Point and other LOS
// programs read and write; the system itself keeps its strings in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The UTF-8 text in Windows-1252 bytes. A character without a Windows-1252 form becomes
// "?", as Windows' own conversion writes it; a malformed UTF-8 sequence does too.
std::string Utf8ToWindows1252(std::string_view utf8);
// Windows-1252 bytes as UTF-8. The five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same number, as Windows maps them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace tarnwick
