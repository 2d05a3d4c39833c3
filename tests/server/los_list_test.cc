// The LOS list served beside the provider's page.
#include "server/los_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/sandbox/sandbox_server.h"
#include "server/transport.h"
#include "support/xml_document.h"
#include "testing/test_host.h"
#include "ui/controls.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The list as the provider's web server serves it beside the page.
class LosListDownloadTest : public ::testing::Test {
 protected:
  // Each test starts its own server and stops it afterwards.
  void SetUp() override { server_.Start(); }
  void TearDown() override { server_.Stop(); }

  // Every call refills the same document, list and catalogue, so a later call shows what it leaves
  // behind after an earlier one filled them. The result tells whether a served list was read.
  bool Load(const std::string& page_base_url, const std::string& current) {
    return LoadLosList(transport_, page_base_url, document_, current, list_, catalogue_, host_);
  }
  // The list is looked for in the page's folder under the server's base URL.
  std::string PageBase() const { return server_.BaseUrl() + "tarnwick/"; }

  sandbox::SandboxServer server_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
  ServerTransport transport_{*client_};
  Form form_{"Options", nullptr};
  // Bound to a control owned by form_, so form_ must be declared before it.
  ComboBox& list_ = form_.Add<ComboBox>("cmbLOS");
  TestHost host_;
  LosCatalogue catalogue_;
  XmlDocument document_;
};

TEST_F(LosListDownloadTest, TheServedListFillsTheChoiceList) {
  // The current id "harborlos" selects the entry whose id matches, which is the third here.
  EXPECT_TRUE(Load(PageBase(), "harborlos"));
  EXPECT_THAT(list_.Items(), ElementsAre("Point 3.6c and above", "X12 Demonstration LOS",
                                         "Harbor Lending Desk (X12)"));
  EXPECT_EQ(list_.ListIndex(), 2);
  // Catalogue slots follow the list's order, one slot for each entry.
  EXPECT_EQ(catalogue_.Slot(0).helpurl, "help/point.html");
  EXPECT_EQ(catalogue_.Slot(1).inisection, "X12DEMO");
  EXPECT_EQ(catalogue_.Slot(2).date, "11/2/2023");

  // A folder without the list answers "not found": only Point, no message.
  EXPECT_FALSE(Load(server_.BaseUrl() + "elsewhere/", "harborlos"));
  EXPECT_THAT(list_.Items(), ElementsAre("Point 3.6c and above"));
  EXPECT_EQ(list_.ListIndex(), -1);

  // With the server stopped the same fallback applies: only Point is offered.
  server_.Stop();
  EXPECT_FALSE(Load(PageBase(), "harborlos"));
  EXPECT_THAT(list_.Items(), ElementsAre("Point 3.6c and above"));
  // None of the failing loads showed a message box.
  EXPECT_THAT(host_.MessageBoxes(), IsEmpty());
}

TEST(LosListServedTest, AListThatIsNotXmlGivesOnlyPoint) {
  sandbox::SandboxData data = sandbox::DefaultSandboxData();
  // The root element is never closed, so the served text cannot be parsed.
  data.los_list = "<root><loslist><los><name>x</name></los></loslist>";
  sandbox::SandboxServer server(std::move(data));
  server.Start();
  std::unique_ptr<HttpClient> client = MakeCurlHttpClient();
  ServerTransport transport(*client);
  Form form("Options", nullptr);
  ComboBox& list = form.Add<ComboBox>("cmbLOS");
  TestHost host;
  LosCatalogue catalogue;
  XmlDocument document;
  EXPECT_FALSE(
      LoadLosList(transport, server.BaseUrl() + "tarnwick/", document, "x", list, catalogue, host));
  EXPECT_THAT(list.Items(), ElementsAre("Point 3.6c and above"));
  EXPECT_EQ(list.ListIndex(), -1);
  server.Stop();
}

}  // namespace
}  // namespace tarnwick
