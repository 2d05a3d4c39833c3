// Point's export record: reading it, comparing the applicants' last names, carrying it in the
// request document whatever it holds, and choosing between automatic order and order panel.
#include "los/point_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/xml_helpers.h"

namespace tarnwick {
namespace {

// A record of count fields, empty except those given.
std::string Record(size_t count, std::vector<std::pair<size_t, std::string>> values) {
  // Every position in values must be below count. A later pair for the same position overwrites
  // the earlier one.
  std::vector<std::string> fields(count);
  for (auto& [position, value] : values) fields[position] = value;
  std::string line;
  // Fields are joined by tabs with none at the ends. For example, count 3 with {1, "x"} gives
  // "\tx\t".
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

// The cases show that case, surrounding blanks and a trailing "JR" or "III" do not count. "Jr."
// with its dot does. A blank co-borrower never differs, but a blank borrower against a named
// co-borrower does.
TEST(PointExportTest, LastNamesCompareWithoutSuffixOrCase) {
  struct Case {
    const char* borrower;
    const char* coborrower;
    bool differ;
  };
  const Case cases[] = {
      {"SMITH JR", "Smith", false}, {"Smith", "smith iii", false}, {" Smith ", "Smith", false},
      {"SMITH JR", "Jones", true},  {"Smith", "", false},          {"Smith", "   ", false},
      {"", "Jones", true},          {"Smith Jr.", "Smith", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.borrower) + " / " + c.coborrower);
    // The point36 layout is checked with the borrower's last name at field 2 and the co-borrower's
    // at 55 of 56 fields. The point43 layout uses fields 78 and 238 of 239.
    EXPECT_EQ(LastNamesDiffer(SplitExportRecord(Record(56, {{2, c.borrower}, {55, c.coborrower}})),
                              false),
              c.differ);
    EXPECT_EQ(LastNamesDiffer(
                  SplitExportRecord(Record(239, {{78, c.borrower}, {238, c.coborrower}})), true),
              c.differ);
  }
  // Short records read missing positions as empty: no co-borrower.
  EXPECT_FALSE(LastNamesDiffer(SplitExportRecord("key\tJohn\tSmith"), false));
}

TEST(PointExportTest, ReadsOrdersAndRefusesShortRecords) {
  const std::string path = "C:\\POINT\\EXPORT\\TELMARO.EXP";
  struct Case {
    const char* label;
    std::string text;
    bool point_is_43;
    const char* key;  // nullptr: a problem is expected
    const char* description_or_problem;
    bool differ;
  };
  // Only the first line is taken as the record, ending in CRLF or LF. The description is "File: "
  // followed by the first name, last name and third field: 1 to 3 for point36, 76, 78 and 80 for
  // point43.
  const Case cases[] = {
      {"point36 with co-borrower, first line only",
       Record(56, {{0, "C:\\B\\SMITH.BRW"}, {1, "John"}, {2, "Smith"}, {3, "7"}, {55, "Jones"}}) +
           "\r\nnext\tline",
       false, "C:\\B\\SMITH.BRW", "File: John Smith 7", true},
      {"point43 without co-borrower, LF line end",
       Record(239, {{0, "K"}, {76, "Ann"}, {78, "Adams"}, {80, "9"}}) + "\n", true, "K",
       "File: Ann Adams 9", false},
      {"empty file", "", false, nullptr,
       "Error opening C:\\POINT\\EXPORT\\TELMARO.EXP file (0 bytes)", false},
      {"empty first line", "\r\n" + Record(56, {}), false, nullptr,
       "Error reading C:\\POINT\\EXPORT\\TELMARO.EXP: the order has 1 fields where Point's point36 "
       "export has at least 56. Check the Point interface settings and export the order again.",
       false},
      {"point36 one field short", Record(55, {{0, "K"}}), false, nullptr,
       "Error reading C:\\POINT\\EXPORT\\TELMARO.EXP: the order has 55 fields where Point's "
       "point36 export has at least 56. Check the Point interface settings and export the order "
       "again.",
       false},
      {"point36 record read as point43", Record(56, {{0, "K"}}), true, nullptr,
       "Error reading C:\\POINT\\EXPORT\\TELMARO.EXP: the order has 56 fields where Point's "
       "point43 export has at least 239. Check the Point interface settings and export the order "
       "again.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The result holds either a PointOrder or a PointExportProblem whose message is the exact text
    // shown to the person.
    const auto read = ReadPointExport(c.text, path, c.point_is_43);
    if (!c.key) {
      ASSERT_TRUE(std::holds_alternative<PointExportProblem>(read));
      EXPECT_EQ(std::get<PointExportProblem>(read).message, c.description_or_problem);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<PointOrder>(read));
    const PointOrder& order = std::get<PointOrder>(read);
    EXPECT_EQ(order.key, c.key);
    EXPECT_EQ(order.description.value_or("(none)"), c.description_or_problem);
    EXPECT_EQ(order.last_names_differ, c.differ);
    // The stored record must hold no CR or LF, so nothing after the first line is carried along.
    EXPECT_EQ(order.record.find_first_of("\r\n"), std::string::npos);
  }
}

TEST(PointExportTest, AnyRecordTextArrivesIntactInWellFormedXml) {
  const SessionIdentity identity{"DEMO", "1001", "officer", "pw", "http://127.0.0.1/"};
  // The record holds a CDATA end marker, a doubled one, XML markup characters and a UTF-8 letter.
  // Each must survive building and reparsing the request unchanged.
  const std::string record = "K\tend ]]> of CDATA\t]]]]>>\t<&>\t\xC3\xA9";
  XmlDocument built;
  BuildPointRequest(built, identity, false, UserSettings{}, record);
  XmlDocument parsed;
  ASSERT_TRUE(parsed.LoadXml(built.Xml())) << built.Xml();
  EXPECT_EQ(GetNodeText(parsed.Node(), "root/interfaces/interface/exports/export/data", ""),
            record);

  // Control characters cannot travel in XML 1.0 at all; they arrive as "?".
  BuildPointRequest(built, identity, false, UserSettings{}, "K\x01\tx\x1F");
  ASSERT_TRUE(parsed.LoadXml(built.Xml())) << built.Xml();
  EXPECT_EQ(GetNodeText(parsed.Node(), "//data", ""), "K?\tx?");
}

// The plans in the table read as: automatic order, ask the request type, product panel, card
// panel, and the first prompt to show. When both panels are asked for, the product prompt comes
// first.
TEST(PointExportTest, AutomaticOrderOnlyWhenNothingMustBeAsked) {
  struct Case {
    const char* label;
    bool prompt_product, prompt_card, ask_type;
    bool products_loaded, card_required, names_differ;
    PointOrderPlan plan;
  };
  const std::string product = "Please Select a Product:";
  const std::string card = "Enter Credit Card Information:";
  // Differing names alone do not block an automatic order. They only do when the request type is
  // also asked. A missing product list forces the product panel, and a required card forces the
  // card panel.
  const Case cases[] = {
      {"nothing asked", false, false, false, true, false, false, {true, false, false, false, {}}},
      {"names differ, type not asked",
       false,
       false,
       false,
       true,
       false,
       true,
       {true, false, false, false, {}}},
      {"names differ, type asked",
       false,
       false,
       true,
       true,
       false,
       true,
       {false, true, false, false, {}}},
      {"type asked, names alike",
       false,
       false,
       true,
       true,
       false,
       false,
       {true, false, false, false, {}}},
      {"product asked",
       true,
       false,
       false,
       true,
       false,
       false,
       {false, false, true, false, product}},
      {"product list missing",
       false,
       false,
       false,
       false,
       false,
       false,
       {false, false, true, false, product}},
      {"card asked", false, true, false, true, false, false, {false, false, false, true, card}},
      {"card required", false, false, false, true, true, false, {false, false, false, true, card}},
      {"product and card",
       true,
       true,
       false,
       true,
       false,
       false,
       {false, false, true, true, product}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UserSettings settings;
    settings.PromptForProduct = c.prompt_product;
    settings.PromptForCreditCard = c.prompt_card;
    settings.AskRequestType = c.ask_type;
    // The comparison needs equality on PointOrderPlan, so every field, including the prompt text,
    // must match.
    EXPECT_EQ(PlanPointOrder(settings, c.products_loaded, c.card_required, c.names_differ), c.plan);
  }
}

}  // namespace
}  // namespace tarnwick
