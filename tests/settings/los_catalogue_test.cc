// The LOS list: the catalogue slots, the choice list and its selection.
#include "settings/los_catalogue.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/control_error.h"
#include "support/xml_document.h"
#include "testing/test_host.h"
#include "ui/controls.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One los element; fields left empty are left out.
struct Entry {
  // Defaults are empty so that LosElement leaves those tags out. This lets the tests see the
  // catalogue's own defaults.
  std::string name{}, description{}, inisection{}, install{}, version{}, date{}, helpurl{};
};

// Tags come out in a fixed order, and values are inserted as given. Test values must therefore be
// plain text.
std::string LosElement(const Entry& e) {
  std::string xml = "<los>";
  auto field = [&](const char* tag, const std::string& value) {
    if (!value.empty()) xml += fmt::format("<{0}>{1}</{0}>", tag, value);
  };
  field("name", e.name);
  field("description", e.description);
  field("inisection", e.inisection);
  field("install", e.install);
  field("version", e.version);
  field("date", e.date);
  field("helpurl", e.helpurl);
  return xml + "</los>";
}

// pointhelp, when given, comes before loslist inside root.
std::string ListXml(const std::vector<Entry>& entries, const std::string& point_help = "") {
  std::string xml = "<?xml version=\"1.0\"?>\r\n<root>";
  if (!point_help.empty()) xml += "<pointhelp>" + point_help + "</pointhelp>";
  xml += "<loslist>";
  for (const Entry& e : entries) xml += LosElement(e);
  return xml + "</loslist></root>";
}

// The options dialog's choice list, on a form of its own.
class LosCatalogueTest : public ::testing::Test {
 protected:
  // Reloads the shared document and refills list_ and catalogue_. The cases expect true only when
  // current names a listed entry.
  bool Fill(const std::string& xml, const std::string& current) {
    document_.LoadXml(xml);
    return FillLosList(document_, current, list_, catalogue_, host_);
  }
  // The slot of each item, in list order.
  std::vector<long> ItemSlots() const {
    // ItemData of each item holds its catalogue slot.
    std::vector<long> slots;
    for (int i = 0; i < list_.ListCount(); ++i) slots.push_back(list_.ItemData(i));
    return slots;
  }

  // form_ must come before list_ because list_ is a reference into it, taken from form_.Add.
  Form form_{"Options", nullptr};
  ComboBox& list_ = form_.Add<ComboBox>("cmbLOS");
  TestHost host_;
  LosCatalogue catalogue_;
  XmlDocument document_;
};

// Slot 0 always holds the Point item, and entries follow from slot 1. An entry without a version
// or date gets "0.0" and "1/1/1900". The Point item's helpurl comes from pointhelp.
TEST_F(LosCatalogueTest, EntriesFillTheSlotsInOrderWithTheirDefaults) {
  const std::string xml = ListXml(
      {{.name = "alpha", .description = "Alpha", .inisection = "ALPHA", .install = "a/setup.exe"},
       {.name = "beta",
        .description = "Beta Lending Desk for Thin Clients",
        .inisection = "BETA",
        .install = "b/setup.exe",
        .version = "2.1",
        .date = "12/31/2023",
        .helpurl = "help/beta.html"}},
      "help/point.html");
  EXPECT_TRUE(Fill(xml, "beta"));

  EXPECT_THAT(list_.Items(),
              ElementsAre("Point 3.6c and above", "Alpha", "Beta Lending Desk for Thin Clients"));
  EXPECT_THAT(ItemSlots(), ElementsAre(0, 1, 2));
  EXPECT_EQ(list_.ListIndex(), 2);
  EXPECT_EQ(catalogue_.Selected(list_), &catalogue_.Slot(2));
  // The widest description sets the width: 34 characters of 120 twips.
  EXPECT_EQ(list_.Width(), 34 * 120);

  EXPECT_EQ(catalogue_.Slot(0), (LosProfile{.name = "point36",
                                            .description = "Point 3.6c and above",
                                            .version = "",
                                            .date = "",
                                            .helpurl = "help/point.html"}));
  EXPECT_EQ(catalogue_.Slot(1), (LosProfile{.name = "alpha",
                                            .description = "Alpha",
                                            .inisection = "ALPHA",
                                            .install = "a/setup.exe",
                                            .version = "0.0",
                                            .date = "1/1/1900"}));
  EXPECT_EQ(catalogue_.Slot(2).version, "2.1");
  EXPECT_EQ(catalogue_.Slot(2).date, "12/31/2023");
  EXPECT_EQ(catalogue_.Slot(2).helpurl, "help/beta.html");

  // Short descriptions leave the width of the Point item.
  EXPECT_FALSE(Fill(ListXml({{.name = "alpha", .description = "Alpha"}}), "point36"));
  EXPECT_EQ(list_.Width(), 20 * 120);
  EXPECT_EQ(catalogue_.Slot(0).helpurl, "");
  // Slots run from 0 to 30, one for the Point item and thirty for entries, so 31 throws.
  EXPECT_THROW(catalogue_.Slot(31), ControlError);
}

// "alpha" sits at list indexes 1 and 3, and the later one is selected. A name that is not found,
// or a list with no entries, selects index 0, the Point item. Names are compared with case.
TEST_F(LosCatalogueTest, TheCurrentLosIsSelectedAndTheLastOfTwinsWins) {
  const std::vector<Entry> entries = {{.name = "alpha", .description = "Alpha"},
                                      {.name = "beta", .description = "Beta"},
                                      {.name = "alpha", .description = "Alpha again"}};
  struct Case {
    std::string label;
    std::string xml;
    std::string current;
    bool found;
    int selected;
  } cases[] = {
      {"twin names", ListXml(entries), "alpha", true, 3},
      {"single name", ListXml(entries), "beta", true, 2},
      {"Point", ListXml(entries), "point36", false, 0},
      {"unknown name", ListXml(entries), "gamma", false, 0},
      {"names compare exactly", ListXml(entries), "Beta", false, 0},
      {"no los elements", ListXml({}), "alpha", false, 0},
      {"no loslist", "<root><pointhelp>p.html</pointhelp></root>", "alpha", false, 0},
      {"another root", "<list><loslist>" + LosElement(entries[0]) + "</loslist></list>", "alpha",
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Fill(c.xml, c.current), c.found);
    EXPECT_EQ(list_.ListIndex(), c.selected);
  }
}

// Text that does not parse leaves only the Point item, with nothing selected and its helpurl
// cleared. Nothing is written to the journal. Slots beyond 0 keep the earlier entries.
TEST_F(LosCatalogueTest, AListThatIsNotXmlLeavesThePointItemAloneUnselected) {
  Fill(ListXml({{.name = "alpha", .description = "Alpha"}, {.name = "beta", .description = "Beta"}},
               "help/point.html"),
       "beta");
  for (const std::string text : {"<html><body>Not Found</body></html", "LOSList", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Fill(text, "beta"));
    EXPECT_THAT(list_.Items(), ElementsAre("Point 3.6c and above"));
    EXPECT_EQ(list_.ListIndex(), -1);
    EXPECT_EQ(catalogue_.Selected(list_), nullptr);
    EXPECT_EQ(catalogue_.Slot(0).name, "point36");
    EXPECT_EQ(catalogue_.Slot(0).helpurl, "");
    // Slots keep what the earlier list put there.
    EXPECT_EQ(catalogue_.Slot(2).name, "beta");
  }
  EXPECT_THAT(host_.Journal(), IsEmpty());
}

// Of 32 entries, the first 30 fill slots 1 to 30. The list then has 31 items, and the one note
// names the total. los31 is not offered, so asking for it selects the Point item and returns
// false.
TEST_F(LosCatalogueTest, AListLongerThanTheCatalogueOffersItsFirstThirty) {
  std::vector<Entry> entries;
  for (int i = 1; i <= 32; ++i) {
    entries.push_back({.name = fmt::format("los{}", i), .description = fmt::format("LOS {}", i)});
  }
  EXPECT_TRUE(Fill(ListXml(entries), "los30"));
  EXPECT_EQ(list_.ListCount(), 31);
  EXPECT_EQ(list_.ListIndex(), 30);
  EXPECT_EQ(ItemSlots().back(), 30);
  EXPECT_EQ(catalogue_.Slot(30).name, "los30");
  EXPECT_THAT(host_.Journal(),
              ElementsAre("Note The LOS list holds 32 entries; only the first 30 are offered."));

  EXPECT_FALSE(Fill(ListXml(entries), "los31"));
  EXPECT_EQ(list_.ListIndex(), 0);
}

}  // namespace
}  // namespace tarnwick
