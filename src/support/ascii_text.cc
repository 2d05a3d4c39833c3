// Case folding and trimming of single-byte text.
#include "support/ascii_text.h"

#include <algorithm>

namespace tarnwick {

// Case folding and comparison touch only the ASCII letters, one byte at a time. Trimming returns
// views into the caller's text, so the caller's text must outlive them. Each trimmer differs only
// in the set of blanks it removes.
char LowerLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerLetter(c);
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperLetter(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The size test comes first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerLetter(x) == LowerLetter(y);
         });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The size test keeps substr inside text; an empty prefix matches any text.
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

namespace {

std::string_view TrimOf(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  // Empty or all-blank text gives an empty view.
  if (first == std::string_view::npos) return {};
  // For "  ab " first is 2 and the last kept byte is 3, giving substr(2, 2), "ab".
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  return TrimOf(text, " ");
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
  return TrimOf(text, " \t");
}

std::string_view TrimWhitespace(std::string_view text) {
  return TrimOf(text, " \t\r\n\v\f");
}

}  // namespace tarnwick
