// The suffix table and the rule that strips one suffix word from the end of a name.
#include "support/name_suffix.h"

#include "support/ascii_text.h"

namespace tarnwick {
namespace {

// Recognises a trailing name suffix by looking up its upper-cased spelling in a fixed table that
// maps each spelling to one normal form. StripNameSuffix splits off the last blank-separated word
// and removes it only when that lookup succeeds.
struct SuffixSpelling {
  std::string_view spelling;
  std::string_view normal_form;
};

// Spellings are upper case because the lookup compares the upper-cased word; several spellings
// share a normal form.
constexpr SuffixSpelling kSuffixes[] = {
    {"JR", "JR"},      {"JUNIOR", "JR"}, {"SR", "SR"},     {"SENIOR", "SR"}, {"1ST", "1ST"},
    {"I", "1ST"},      {"FIRST", "1ST"}, {"2ND", "2ND"},   {"II", "2ND"},    {"SECOND", "2ND"},
    {"3RD", "3RD"},    {"III", "3RD"},   {"THIRD", "3RD"}, {"4TH", "4TH"},   {"IV", "4TH"},
    {"FOURTH", "4TH"}, {"5TH", "5TH"},   {"V", "5TH"},     {"FIFTH", "5TH"}, {"DR", "DR"},
    {"MD", "MD"}};

}  // namespace

std::string_view NameSuffixNormalForm(std::string_view word) {
  const std::string upper = Upper(word);
  for (const SuffixSpelling& suffix : kSuffixes) {
    if (suffix.spelling == upper) return suffix.normal_form;
  }
  return {};
}

std::string StripNameSuffix(std::string_view name) {
  // The search is for the last blank only, so at most one word is removed.
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) return std::string(name);
  // The substring begins at the blank itself, so it is trimmed before the lookup.
  const std::string_view last_word = TrimSpaces(name.substr(blank));
  if (NameSuffixNormalForm(last_word).empty()) return std::string(name);
  // "Smith  Jr" has its last blank at 6; "Jr" gives JR, and "Smith " trimmed is "Smith".
  return std::string(TrimSpaces(name.substr(0, blank)));
}

}  // namespace tarnwick
