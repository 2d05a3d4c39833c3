// Reading X12 833 orders: separators, the applicant's values, the last-name comparison and
// the request document that carries the file.
#include "los/x12_order.h"

#include <gtest/gtest.h>

#include <string>

#include "support/xml_helpers.h"

namespace tarnwick {
namespace {

// An ISA header of the fixed length: element separator "*", sub-element separator ":" at
// position 105, followed by the segment terminator.
std::string Isa(const std::string& terminator) {
  // Exactly 105 characters, ending in the ":" sub-element separator, so the terminator appended
  // below starts at index 105.
  std::string isa =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *260101*1200*U*"
      "00401*000000001*0*P*:";
  EXPECT_EQ(isa.size(), 105u);
  return isa + terminator;
}

// The applicant's loop with the given segments, joined by terminator t.
std::string Loop(const std::string& n, const std::string& last, const std::string& t,
                 const std::string& first = "JOHN") {
  // The identifier is the fourth element of IN1, the first name is in IN2 qualifier 02 and the
  // last name is in IN2 qualifier 05.
  return "LX*" + n + t + "IN1*1*01*SY*123456789" + t + "IN2*02*" + first + t + "IN2*05*" + last + t;
}

TEST(X12OrderTest, SeparatorsAndValues) {
  struct Case {
    const char* what;
    std::string text;
    X12Separators separators;
    X12OrderFacts facts;
  };
  // Facts are the first and last names joined by a space, then the identifier.
  const X12OrderFacts john{"JOHN SMITH", "123456789"};
  // Without ISA, the element separator is taken from ST and the terminator is whatever comes
  // before BMG or BGN. With neither segment the terminator is empty and no facts are read.
  const Case cases[] = {
      {"ISA with CR LF at 106",
       Isa("\r\n") + "ST*833*0001\r\nBMG*00\r\n" + Loop("1", "SMITH", "\r\n"),
       {"*", "\r\n"},
       john},
      {"ISA with ~ at 106",
       Isa("~") + "ST*833*0001~BMG*00~" + Loop("1", "SMITH", "~"),
       {"*", "~"},
       john},
      {"ST only, ~ before BGN", "ST*833*0001~BGN*00~" + Loop("1", "SMITH", "~"), {"*", "~"}, john},
      {"ST only, CR LF before BMG",
       "ST*833*0001\r\nBMG*00\r\n" + Loop("1", "SMITH", "\r\n"),
       {"*", "\r\n"},
       john},
      {"ST without BMG or BGN", "ST*833*0001~" + Loop("1", "SMITH", "~"), {"*", ""}, {}},
      {"no header", "GS*XX~" + Loop("1", "SMITH", "~"), {"", ""}, {}},
      {"no LX*1 loop", "ST*833*0001~BGN*00~" + Loop("2", "SMITH", "~"), {"*", "~"}, {}},
      {"values before another element",
       "ST*833*0001~BGN*00~LX*1~IN1*1*01*SY*987*X~IN2*02*ANN*Q~IN2*05*LEE*Z~",
       {"*", "~"},
       {"ANN LEE", "987"}},
      {"only a last name", "ST|833|0001~BGN|00~LX|1~IN2|05|LEE~", {"|", "~"}, {"LEE", ""}},
      {"values before the loop are not read",
       "ST*833*0001~BGN*00~IN2*05*EARLY~LX*1~IN2*02*ANN~",
       {"*", "~"},
       {"ANN ", ""}},
      {"empty file", "", {"", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindX12Separators(c.text), c.separators);
    EXPECT_EQ(ParseX12Order(c.text), c.facts);
  }
}

TEST(X12OrderTest, LastNamesDifferOnLines) {
  struct Case {
    const char* what;
    std::string text;
    bool differ;
  };
  // The comparison is made line by line between the last names of loop 1 and loop 2. Case is
  // ignored and a trailing " Jr" is dropped, but " Jr." is kept.
  const std::string head = Isa("\r\n") + "ST*833*0001\r\nBMG*00\r\n";
  const Case cases[] = {
      {"same names", head + Loop("1", "SMITH", "\r\n") + Loop("2", "Smith", "\r\n"), false},
      {"different names", head + Loop("1", "SMITH", "\r\n") + Loop("2", "JONES", "\r\n"), true},
      {"suffix Jr ignored", head + Loop("1", "SMITH", "\r\n") + Loop("2", "Smith Jr", "\r\n"),
       false},
      {"Jr. with full stop is no suffix",
       head + Loop("1", "SMITH", "\r\n") + Loop("2", "Smith Jr.", "\r\n"), true},
      {"no co-applicant", head + Loop("1", "SMITH", "\r\n"), false},
      {"lone LF lines", "ST*833\nBGN*00\n" + Loop("1", "SMITH", "\n") + Loop("2", "JONES", "\n"),
       true},
      {"terminator at line ends",
       "ST*833~\nBGN*00~\n" + Loop("1", "SMITH", "~\n") + Loop("2", "Smith Jr", "~\n"), false},
      {"single-line file", Isa("~") + Loop("1", "SMITH", "~") + Loop("2", "JONES", "~"), false},
      // The co-applicant's loop found past other loops, whatever the case of its marker;
      // markers inside a line are no loop.
      {"co-applicant after other loops, lower case",
       head + Loop("1", "SMITH", "\r\n") + "N3*LX*2 ROAD\r\nIN2*05*BROWN\r\n" +
           Loop("3", "GREEN", "\r\n") + "lx*2\r\nIN2*05*JONES\r\n",
       true},
      {"co-applicant after a lone CR",
       head + Loop("1", "SMITH", "\r\n") + "N3*X\rLX*2\rIN2*05*Jones\r", true},
      {"last names outside the loops",
       head + "IN2*05*SMITH\r\nIN2*05*JONES\r\n" + Loop("1", "SMITH", "\r\n"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(X12LastNamesDiffer(c.text), c.differ);
  }
}

TEST(X12OrderTest, RequestCarriesTheWholeFile) {
  XmlDocument document;
  SessionIdentity identity{"P", "S", "U", "pw", "http://127.0.0.1/"};
  UserSettings settings;
  settings.AskRequestType = false;
  // The text holds "]]>", which would end a CDATA section. The reload below checks that the data
  // element still holds the whole text.
  const std::string text = "ST*833~BGN*00~REF*55*x]]>y~";
  const pugi::xml_node exports = BuildX12Request(document, identity, settings, text);
  EXPECT_STREQ(exports.name(), "exports");
  EXPECT_EQ(GetNodeText(document.Node(), "root/interfaces/interface/losid", ""), "LOSX12");
  const pugi::xml_node order = exports.child("export");
  EXPECT_EQ(GetNodeText(order, "data", ""), text);
  // This export holds alwaysusejoint but neither includezerobalances nor productid.
  EXPECT_FALSE(order.child("includezerobalances"));
  EXPECT_FALSE(order.child("productid"));
  EXPECT_TRUE(order.child("alwaysusejoint"));
  // The text as sent reads back whole.
  XmlDocument again;
  ASSERT_TRUE(again.LoadXml(document.Xml()));
  EXPECT_EQ(GetNodeText(again.Node(), "root/interfaces/interface/exports/export/data", ""), text);
}

}  // namespace
}  // namespace tarnwick
