// The product list: download, the drop-down list and the default product, and the
// identifier lookup an order makes.
#include "server/product_list.h"

#include "server_fixture.h"
#include "ui/controls.h"

namespace tarnwick {
namespace {

using sandbox::SandboxFault;
using ::testing::ElementsAre;

class ProductListTest : public testing::ServerFixture {
 protected:
  // The main form holds the drop-down named cmbProducts, which LoadProductList fills and selects
  // in; the session, ports and sandbox server come from ServerFixture.
  Form panel_{"MainForm", nullptr};
  ComboBox& list_ = panel_.Add<ComboBox>("cmbProducts");
};

TEST_F(ProductListTest, FillsTheListAndSelectsTheDefaultProduct) {
  // Each login has the items the drop-down must show, the index it must select, and whether
  // DefaultProductID matched; default 103 selects index 2, while 999 matches nothing, leaves
  // default_index empty and the selection at 0.
  struct Case {
    std::string user, default_id;
    bool found;
    std::vector<std::string> items;
    int selected;
  } cases[] = {
      {"officer",
       "103",
       true,
       {"Single Bureau Report", "Tri-Merge Report", "Rapid Rescore", "Pre-Qualification Report"},
       2},
      {"officer",
       "999",
       false,
       {"Single Bureau Report", "Tri-Merge Report", "Rapid Rescore", "Pre-Qualification Report"},
       0},
      // A user the server does not know gets no products.
      {"nobody", "", false, {"<Product List is empty>"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + "/" + c.default_id);
    // Only the user changes between cases, because the server's list depends on who asks; a user
    // it does not know gets the placeholder item.
    LogInAs(c.user, "");
    session_.Settings.DefaultProductID = c.default_id;
    EXPECT_EQ(LoadProductList(list_, session_, ports_).default_index.has_value(), c.found);
    EXPECT_EQ(list_.Items(), c.items);
    EXPECT_EQ(list_.ListIndex(), c.selected);
  }
}

TEST(ProductListAnswerTest, ReadsTheDescriptionsAndTheLastDefaultProduct) {
  // Each expected answer gives readable, the (identifier, description) pairs, the default index,
  // then a parse error of 0 and an empty reason.
  struct Case {
    std::string answer, default_id;
    ProductListAnswer read;
  } cases[] = {
      {"<root><products><product><productid>1</productid><description>A</description></product>"
       "<product><productid>2</productid><description>B &amp; C</description></product>"
       "</products></root>",
       "2",
       {true, {{"1", "A"}, {"2", "B & C"}}, 1, 0, ""}},
      {"<root><products><product><productid>7</productid><description>A</description></product>"
       "<product><description>B</description></product>"
       "<product><productid>7</productid><description>C</description></product>"
       "</products></root>",
       "7",
       {true, {{"7", "A"}, {std::nullopt, "B"}, {"7", "C"}}, 2, 0, ""}},
      // A product without identifier is the default when no default is set.
      {"<root><products><product><description>B</description></product></products></root>",
       "",
       {true, {{std::nullopt, "B"}}, 0, 0, ""}},
      {"<root><products/></root>", "1", {true, {}, std::nullopt, 0, ""}},
      {"<root><error>refused</error></root>", "", {true, {}, std::nullopt, 0, ""}},
      {"<html><body>Service Unavailable<br></body></html>", "", {false, {}, std::nullopt, 0, ""}},
  };
  // The cases show these rules: &amp; is decoded, and a repeated identifier 7 picks its last
  // product at index 2. A missing productid reads as no identifier. An error answer and an empty
  // products element are still readable, with no default, but an HTML page is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    XmlDocument document;
    document.LoadXml(c.answer);
    ProductListAnswer read = ReadProductList(document, c.default_id);
    // An unreadable answer says why, in the parser's words.
    EXPECT_EQ(read.parse_error != 0, !c.read.readable);
    EXPECT_EQ(read.parse_reason.empty(), c.read.readable);
    // The parser's code and words are not fixed, so they are zeroed after the checks above, and
    // then the whole answer can be compared.
    read.parse_error = 0;
    read.parse_reason.clear();
    EXPECT_EQ(read, c.read);
  }
}

TEST_F(ProductListTest, AnUnreadableListLeavesTheListEmpty) {
  // A failed load still empties the drop-down, including this left-over item.
  list_.AddItem("left over");
  server_.Faults().Set(SandboxFault::kHtmlPage);
  EXPECT_FALSE(LoadProductList(list_, session_, ports_).readable);
  EXPECT_EQ(list_.ListCount(), 0);
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(ProductListTest, TheLastMatchWinsAndAnEmptyDefaultMatchesAProductWithoutIdentifier) {
  // The drop-down shows the third field; the products are 7/Alpha, no identifier/Beta and
  // 7/Lender's Choice. A default of 7 selects index 2, the last match; an empty default selects
  // index 1, the product without identifier.
  server_.State().Change([](sandbox::SandboxData& data) {
    data.products = {{"7", "A", "Alpha", false, "{A}"},
                     {"", "B", "Beta", false, "{B}"},
                     {"7", "C", "Lender's Choice", false, "{C}"}};
  });
  session_.Settings.DefaultProductID = "7";
  EXPECT_TRUE(LoadProductList(list_, session_, ports_).default_index);
  EXPECT_EQ(list_.ListIndex(), 2);
  EXPECT_EQ(list_.Text(), "Lender's Choice");
  session_.Settings.DefaultProductID = "";
  const ProductListAnswer products = LoadProductList(list_, session_, ports_);
  EXPECT_TRUE(products.default_index);
  EXPECT_EQ(list_.ListIndex(), 1);

  // An apostrophe in a description does not stop the lookup.
  EXPECT_EQ(ProductIdByDescription(products, "Lender's Choice"), "7");
  // A product without identifier and a description not in the list both give "", so the two cannot
  // be told apart.
  EXPECT_EQ(ProductIdByDescription(products, "Beta"), "");
  EXPECT_EQ(ProductIdByDescription(products, "Gamma"), "");
}

TEST_F(ProductListTest, AQueryWithReservedCharactersNamesTheRightUser) {
  // The reserved characters go into the list's query; a user read wrongly would get the
  // placeholder, as the unknown user does above.
  session_.identity = testing::kReservedIdentity;
  session_.identity.url = server_.BaseUrl();
  LoadProductList(list_, session_, ports_);
  EXPECT_EQ(list_.List(0), "Single Bureau Report");
}

}  // namespace
}  // namespace tarnwick
