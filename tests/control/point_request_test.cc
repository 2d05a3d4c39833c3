// The request document of a Point order, from the export file to what Submit adds, compared
// byte for byte with the documents the provider expects.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "control/order_request.h"
#include "los/point_export.h"
#include "server/product_list.h"
#include "support/xml_helpers.h"

namespace tarnwick {
namespace {

// Reads the whole fixture in binary mode, so line endings stay intact for the byte-for-byte
// comparison. A file that cannot be opened fails the expectation, naming the file, and yields an
// empty string rather than stopping the test.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TARNWICK_FIXTURES) + "/point_export/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in.good() || in.eof()) << name;
  return text.str();
}

// What the person chose when submitting the order. Empty strings stand for views that were never
// shown.
struct Submitted {
  const char* report_type = "";  // the report-type view's choice, "" when not asked
  const char* product = "";      // the product list's text, "" when not shown
  bool card = false;             // the card panel was shown
};

TEST(PointRequestTest, DocumentsMatchTheProvidersLayout) {
  // Each case pairs one export file and one set of user settings with the fixture holding the
  // exact request document expected from them.
  struct Case {
    const char* export_file;
    bool point_is_43;
    bool ask_request_type, always_joint, marital, zero_balances, all_addresses;
    const char* default_product;  // automatic orders
    Submitted submitted;
    const char* expected;
  };
  const Case cases[] = {
      {"point36.exp", false, false, true, false, true, true, "101", {}, "point36_options.xml"},
      {"point36.exp",
       false,
       true,
       true,
       true,
       false,
       false,
       "",
       {"Separate", "Rapid Rescore", true},
       "point36_ask.xml"},
      {"point43.exp", true, false, false, true, false, false, "", {}, "point43_options.xml"},
      {"point43.exp",
       true,
       true,
       false,
       false,
       true,
       true,
       "",
       {"Joint", "Pre-Qualification Report", true},
       "point43_ask.xml"},
  };
  // A product list with two products, so the descriptions chosen in the "ask" cases can be turned
  // back into their product ids.
  XmlDocument product_list;
  ASSERT_TRUE(product_list.LoadXml(
      "<root><products><product><productid>103</productid><description>Rapid Rescore</description>"
      "</product><product><productid>104</productid><description>Pre-Qualification Report"
      "</description></product></products></root>"));
  const ProductListAnswer products = ReadProductList(product_list, "");
  // The password holds XML-special characters, so the documents compared below also cover how
  // identity text is written into the request.
  const SessionIdentity identity{"DEMO", "1001", "officer", "P&ss<1234", "http://127.0.0.1/"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    UserSettings settings;
    settings.AskRequestType = c.ask_request_type;
    settings.AlwaysUseJoint = c.always_joint;
    settings.UseLOSMaritialStatus = c.marital;
    settings.IncludeZeroBalances = c.zero_balances;
    settings.UseAllAddAndEmp = c.all_addresses;
    const auto read = ReadPointExport(Fixture(c.export_file), "TELMARO.EXP", c.point_is_43);
    ASSERT_TRUE(std::holds_alternative<PointOrder>(read));
    const PointOrder& order = std::get<PointOrder>(read);

    XmlDocument request;
    // Returns the node that the later calls fill in, the same way Submit edits the request.
    const pugi::xml_node held =
        BuildPointRequest(request, identity, c.point_is_43, settings, order.record);
    // The calls follow Submit's order: the automatic default product first, then the person's
    // report type, product and card applied over it.
    SetProductId(held, c.default_product);
    // The report-type question must be planned exactly when the case submitted a report type; an
    // empty choice means it was not asked.
    EXPECT_EQ(PlanPointOrder(settings, true, false, order.last_names_differ).ask_joint_type,
              *c.submitted.report_type != '\0');
    SetRequestType(held, c.submitted.report_type);
    SetProductId(held, ProductIdOf(products, c.submitted.product));
    if (c.submitted.card) AddCreditCard(held, "4111-1111-1111-1111", 2, "2027", "John Smith");
    EXPECT_EQ(request.Xml(), Fixture(c.expected));
  }
}

// The number and the name are judged separately, so each case checks both flags. An empty number
// and a lone dash are both wrong, and so is a number that differs from an accepted one only in its
// last digit.
TEST(PointRequestTest, SubmitChecksTheCardFields) {
  struct Case {
    const char* number;
    const char* name;
    bool number_wrong, name_wrong;
  };
  const Case cases[] = {
      {"4111-1111-1111-1111", "J Smith", false, false},
      {"3782-822463-10005", "", false, true},
      {"4111-1111-1111-1112", "J Smith", true, false},
      {"", "", true, true},
      {"-", "J Smith", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const CardFieldCheck check = CheckCardFields(c.number, c.name);
    EXPECT_EQ(check.number_wrong, c.number_wrong);
    EXPECT_EQ(check.name_wrong, c.name_wrong);
  }
}

TEST(PointRequestTest, ProductsAndCardsOfX12Orders) {
  XmlDocument product_list;
  ASSERT_TRUE(product_list.LoadXml(
      "<root><products><product><productid>7</productid><description>O'Brien's 'Best'"
      "</description></product></products></root>"));
  const ProductListAnswer products = ReadProductList(product_list, "");
  // Descriptions match only as whole text, apostrophes included; a prefix such as "O'Brien" finds
  // no product and gives an empty id.
  EXPECT_EQ(ProductIdOf(products, "O'Brien's 'Best'"), "7");
  EXPECT_EQ(ProductIdOf(products, "O'Brien"), "");

  // An X12 order holds its exports element; the card goes under the export below it.
  XmlDocument request;
  ASSERT_TRUE(request.LoadXml("<root><exports><export><data>x</data></export></exports></root>"));
  const pugi::xml_node exports = request.SelectSingleNode("root/exports");
  // Given the exports node of an X12 order, the card goes under the export below it. The account
  // and expiry appear only in their stored form, not as typed, while the name is XML-escaped.
  AddCreditCard(exports, "3782-822463-10005", 11, "2030", "A & B");
  EXPECT_EQ(
      request.Xml(),
      "<root><exports><export><data>x</data><creditcard><CCAccount>9C8D6P2VJQR0R0M</CCAccount>"
      "<CCExpires>55OV</CCExpires><CCName>A &amp; B</CCName>"
      "</creditcard></export></exports></root>");
}

}  // namespace
}  // namespace tarnwick
