// Stripping of a trailing name suffix.
#include "support/name_suffix.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Each case pairs a name with what StripNameSuffix leaves once a recognised suffix is dropped as
// the last space-separated word.
TEST(NameSuffixTest, StripsOneTrailingSuffixWord) {
  struct Case {
    const char* name;
    const char* stripped;
  };
  // The double space in "Jones  Dr" goes along with the suffix. A tab does not split words, so
  // "Smith\tJr" is one word, and a trailing space leaves an empty last word that matches nothing.
  const Case cases[] = {
      {"Smith Jr", "Smith"},
      {"SMITH JUNIOR", "SMITH"},
      {"Smith V", "Smith"},
      {"Smith Iv", "Smith"},
      {"Mary Smith senior", "Mary Smith"},
      {"Smith 3rd", "Smith"},
      {"Smith Fifth", "Smith"},
      {"Jones MD", "Jones"},
      {"Jones  Dr", "Jones"},
      // Only the last word goes.
      {"Smith Jr III", "Smith Jr"},
      // Not suffixes: other words, a full stop, a single word, an empty last word.
      {"Van Der Berg", "Van Der Berg"},
      {"O'Neil", "O'Neil"},
      {"Smith Jr.", "Smith Jr."},
      {"Smith Esq", "Smith Esq"},
      {"Smith VI", "Smith VI"},
      {"Jr", "Jr"},
      {"Smith Jr ", "Smith Jr "},
      {"", ""},
      {"Smith\tJr", "Smith\tJr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StripNameSuffix(c.name), c.stripped);
  }
}

// Case does not matter, and the abbreviated, spelled-out and Roman spellings of a suffix share one
// code such as "1ST". A full stop or an unlisted word gives the empty string.
TEST(NameSuffixTest, EachSpellingHasItsNormalForm) {
  struct Case {
    const char* word;
    const char* normal_form;
  };
  const Case cases[] = {
      {"jr", "JR"},      {"Junior", "JR"}, {"SR", "SR"},     {"senior", "SR"}, {"1st", "1ST"},
      {"i", "1ST"},      {"first", "1ST"}, {"2ND", "2ND"},   {"ii", "2ND"},    {"second", "2ND"},
      {"3rd", "3RD"},    {"III", "3RD"},   {"third", "3RD"}, {"4th", "4TH"},   {"IV", "4TH"},
      {"fourth", "4TH"}, {"5TH", "5TH"},   {"v", "5TH"},     {"fifth", "5TH"}, {"Dr", "DR"},
      {"md", "MD"},      {"jr.", ""},      {"", ""},         {"Jnr", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(NameSuffixNormalForm(c.word), c.normal_form);
  }
}

}  // namespace
}  // namespace tarnwick
