// The trailing generational or professional suffix of a borrower's name (JR, III, MD, ...),
// which name comparisons and name splitting leave out.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The normal form of a suffix word ("JUNIOR" and "Jr" give "JR", "iv" gives "4TH"), or ""
// when the word is no suffix. Case is ignored; "JR." with its full stop is no suffix.
std::string_view NameSuffixNormalForm(std::string_view word);

// The name without one trailing suffix word, trimmed of blanks; otherwise the name unchanged.
// Only the last word counts: "Smith Jr III" gives "Smith Jr", a single word stays as it is,
// and a trailing blank leaves an empty last word, so nothing is removed.
std::string StripNameSuffix(std::string_view name);

}  // namespace tarnwick
