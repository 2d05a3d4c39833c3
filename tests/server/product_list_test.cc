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
  Form panel_{"MainForm"};
  ComboBox& list_ = panel_.Add<ComboBox>("cmbProducts");
};

TEST_F(ProductListTest, FillsTheListAndSelectsTheDefaultProduct) {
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
    LogInAs(c.user, "");
    session_.settings.DefaultProductID = c.default_id;
    EXPECT_EQ(LoadProductList(list_, session_, ports_), c.found);
    EXPECT_EQ(list_.Items(), c.items);
    EXPECT_EQ(list_.ListIndex(), c.selected);
  }
}

TEST_F(ProductListTest, AnUnreadableListLeavesTheListEmpty) {
  list_.AddItem("left over");
  server_.Faults().Set(SandboxFault::kHtmlPage);
  EXPECT_FALSE(LoadProductList(list_, session_, ports_));
  EXPECT_EQ(list_.ListCount(), 0);
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(ProductListTest, TheLastMatchWinsAndAnEmptyDefaultMatchesAProductWithoutIdentifier) {
  server_.State().Change([](sandbox::SandboxData& data) {
    data.products = {{"7", "A", "Alpha", false, "{A}"},
                     {"", "B", "Beta", false, "{B}"},
                     {"7", "C", "Lender's Choice", false, "{C}"}};
  });
  session_.settings.DefaultProductID = "7";
  EXPECT_TRUE(LoadProductList(list_, session_, ports_));
  EXPECT_EQ(list_.ListIndex(), 2);
  EXPECT_EQ(list_.Text(), "Lender's Choice");
  session_.settings.DefaultProductID = "";
  EXPECT_TRUE(LoadProductList(list_, session_, ports_));
  EXPECT_EQ(list_.ListIndex(), 1);

  // An apostrophe in a description does not stop the lookup.
  EXPECT_EQ(ProductIdByDescription(session_.ProductDocument, "Lender's Choice"), "7");
  EXPECT_EQ(ProductIdByDescription(session_.ProductDocument, "Beta"), "");
  EXPECT_EQ(ProductIdByDescription(session_.ProductDocument, "Gamma"), "");
}

TEST_F(ProductListTest, AQueryWithReservedCharactersNamesTheRightUser) {
  session_.identity = testing::kReservedIdentity;
  session_.identity.url = server_.BaseUrl();
  LoadProductList(list_, session_, ports_);
  EXPECT_EQ(list_.List(0), "Single Bureau Report");
}

}  // namespace
}  // namespace tarnwick
