// Letter case and blanks of the single-byte texts the system compares and reads: names,
// codes, settings keys, markers in files. Only A-Z and a-z change case; other bytes (UTF-8
// included) stay as they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The letter with A-Z turned into a-z, and the other way round.
char LowerLetter(char c);
char UpperLetter(char c);
// The text with A-Z turned into a-z.
std::string Lower(std::string_view text);
// The text with a-z turned into A-Z.
std::string Upper(std::string_view text);
// Equal without regard to the case of A-Z.
bool EqualNoCase(std::string_view a, std::string_view b);
// The text begins with `prefix`, without regard to the case of A-Z.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The text without its leading and trailing spaces (' ' only, as the system's own Trim).
std::string_view TrimSpaces(std::string_view text);
// The text without leading and trailing spaces and tabs (typed values, drive-map entries).
std::string_view TrimSpacesAndTabs(std::string_view text);
// The text without leading and trailing white space: space, tab, CR, LF, VT and FF (lines of
// profile files).
std::string_view TrimWhitespace(std::string_view text);

}  // namespace tarnwick
