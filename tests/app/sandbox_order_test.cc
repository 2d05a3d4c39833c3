// Orders posted to the sandbox provider over loopback, built and read by the agent's own
// request and answer code: what it accepts, what it refuses and why, and the report an
// accepted order leaves in the mailbox.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_server.h"
#include "control/order_request.h"
#include "los/point_export.h"
#include "platform/http_client.h"
#include "server/submit_answer.h"
#include "support/xml_helpers.h"

namespace tarnwick::sandbox {
namespace {

// A Point record of count fields: the borrower file first, the last name where the version
// keeps it.
std::string PointRecord(size_t count, size_t last_name_at, const std::string& last_name) {
  // Field 0 is always the borrower file path. The loop adds count - 1 tab-led fields, all empty
  // except the one at last_name_at. For example, count 3 with last_name_at 2 gives path, "",
  // "Smith". Because i starts at 1, a last_name_at of 0 is never filled.
  std::string record = "C:\\POINT\\BORROWER\\SMITH.BRW";
  for (size_t i = 1; i < count; ++i) record += "\t" + (i == last_name_at ? last_name : "");
  return record;
}

// What the order carries besides its record.
struct OrderInput {
  // The default account's password. The wrong-password case differs from it only in letter case.
  std::string password = "Pass1234";
  // False builds a point36 request. The refusal text and the report's los_id both name point36 for
  // such an order.
  bool point_is_43 = false;
  std::string record = PointRecord(56, 2, "Smith");
  // An empty id still goes through SetProductId. An order left this way is stored with product
  // "101" (see the point43 order in the report test).
  std::string product_id;
  // The card fields below are only attached when this is true.
  bool card = false;
  std::string card_number = "4111-1111-1111-1111";
  // Passed straight to AddCreditCard. The expired case pairs 0 with a past year.
  int month_index = 11;
  std::string year = "2049";
};

// gtest builds a new fixture for each test, so every test gets its own started server and starts
// with no orders and no reports.
class SandboxOrderTest : public ::testing::Test {
 protected:
  SandboxOrderTest() { server_.Start(); }

  // Builds the body with the agent's own request builders, so the server reads exactly what the
  // agent would send. The product id is always set, even when empty, and the card only when asked
  // for.
  std::string Build(const OrderInput& input) {
    XmlDocument request;
    const SessionIdentity identity{"DEMO", "1001", "officer", input.password, server_.BaseUrl()};
    const pugi::xml_node order =
        BuildPointRequest(request, identity, input.point_is_43, UserSettings{}, input.record);
    SetProductId(order, input.product_id);
    if (input.card) {
      AddCreditCard(order, input.card_number, input.month_index, input.year, "John Smith");
    }
    return request.Xml();
  }

  // Refusals also come back as HTTP 200, so the verdict is read from the answer document and not
  // from the status.
  SubmitVerdict Post(const std::string& body) {
    const HttpClientResponse response =
        client_->Send(HttpClientRequest::Post(server_.BaseUrl() + kPostLosRequestPath, body));
    EXPECT_EQ(response.status, 200);
    XmlDocument answer;
    answer.LoadXmlBytes(response.body);
    return ReadSubmitAnswer(answer, true);
  }

  // Copies the whole state inside the reader, so the snapshot does not change when later orders
  // are posted.
  SandboxData Data() {
    return server_.State().Read([](const SandboxData& data) { return data; });
  }

  SandboxServer server_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
};

// After every post, the stored orders and the mailbox must both hold exactly as many entries as
// have been accepted so far. A refused order must therefore leave nothing behind in either.
TEST_F(SandboxOrderTest, ChecksIdentityProductAndCard) {
  struct Case {
    const char* label;
    OrderInput input;
    const char* status;
  };
  // Starts from the defaults and applies one change, so each case differs from an accepted order
  // in only the fields it names.
  const auto with = [](auto change) {
    OrderInput input;
    change(input);
    return input;
  };
  const Case cases[] = {
      {"product without card", with([](OrderInput& o) { o.product_id = "102"; }),
       kSubmitAcceptedText},
      {"default product", OrderInput{}, kSubmitAcceptedText},
      {"card product with card", with([](OrderInput& o) {
         o.product_id = "103";
         o.card = true;
       }),
       kSubmitAcceptedText},
      {"card product without card", with([](OrderInput& o) { o.product_id = "103"; }),
       "Error: The product \"Rapid Rescore\" must be paid by credit card. Enter a card and send "
       "the order again."},
      {"card failing Luhn", with([](OrderInput& o) {
         o.card = true;
         o.card_number = "4111-1111-1111-1112";
       }),
       "Error: The credit card number is not valid."},
      {"expired card", with([](OrderInput& o) {
         o.card = true;
         o.month_index = 0;
         o.year = "2020";
       }),
       "Error: The credit card has expired."},
      {"unknown product", with([](OrderInput& o) { o.product_id = "999"; }),
       "Error: The product \"999\" is not offered."},
      {"wrong password", with([](OrderInput& o) { o.password = "pass1234"; }),
       "Error: Invalid user name or password."},
      {"record too short", with([](OrderInput& o) { o.record = "C:\\B\\X.BRW\tJohn"; }),
       "Error: The export record has 2 fields, too few for a point36 order. Check the Point "
       "interface settings and export the order again."},
  };
  // Counts by verdict kind rather than by text, so the mailbox check does not depend on the
  // accepted wording.
  size_t accepted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const SubmitVerdict verdict = Post(Build(c.input));
    EXPECT_EQ(verdict.status_text, c.status);
    if (verdict.kind == SubmitVerdictKind::kAccepted) ++accepted;
    // Data() is called twice, and each call takes a fresh snapshot.
    EXPECT_EQ(Data().orders.size(), accepted);
    EXPECT_EQ(Data().mailbox.size(), accepted);
  }
  // A body that is not an order document is still answered with 200 and a read error, and it adds
  // no order.
  EXPECT_EQ(Post("<html><body>not an order").status_text,
            "Error: The order document could not be read.");
}

TEST_F(SandboxOrderTest, AcceptedPointOrdersLeaveAReportForTheBorrowerFile) {
  OrderInput point36;
  // Appends a 57th field holding the XML CDATA end marker. The stored order must still equal this
  // record byte for byte.
  point36.record = PointRecord(56, 2, "Smith") + "\tends ]]> here";
  point36.product_id = "104";
  point36.card = true;
  OrderInput point43;
  point43.point_is_43 = true;
  point43.record = PointRecord(239, 78, "Adams");
  // The point36 order is posted first, so it is orders[0] and mailbox[0].
  ASSERT_EQ(Post(Build(point36)).kind, SubmitVerdictKind::kAccepted);
  ASSERT_EQ(Post(Build(point43)).kind, SubmitVerdictKind::kAccepted);

  const SandboxData data = Data();
  ASSERT_EQ(data.orders.size(), 2u);
  EXPECT_EQ(data.orders[0].data, point36.record);
  EXPECT_EQ(data.orders[0].product_id, "104");
  // Only the last four digits of the default card are kept.
  EXPECT_EQ(data.orders[0].card_last_digits, "1111");
  // No product was set on point43, so the stored order carries "101".
  EXPECT_EQ(data.orders[1].product_id, "101");
  EXPECT_EQ(data.orders[1].card_last_digits, "");

  ASSERT_EQ(data.mailbox.size(), 2u);
  struct Expected {
    const char* los_id;
    size_t fields, file_at, name_at;
    const char* name;
  };
  // Each row gives, per LOS, the report's field count and the indexes of the borrower file and the
  // last name.
  const Expected expected[] = {{"point36", 332, 1, 0, "Smith"}, {"point43", 81, 0, 80, "Adams"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].los_id);
    const SandboxReport& report = data.mailbox[i];
    EXPECT_EQ(report.los_id, expected[i].los_id);
    EXPECT_EQ(report.user_id, "officer");
    // The order key is the record's first field, the borrower file, for both LOS ids.
    EXPECT_EQ(report.order_key, "C:\\POINT\\BORROWER\\SMITH.BRW");
    // The report is split as an export record, so its field count can be checked.
    const std::vector<std::string> fields = SplitExportRecord(report.data);
    ASSERT_EQ(fields.size(), expected[i].fields);
    EXPECT_EQ(fields[expected[i].file_at], "C:\\POINT\\BORROWER\\SMITH.BRW");
    EXPECT_EQ(fields[expected[i].name_at], expected[i].name);
  }
}

TEST_F(SandboxOrderTest, X12OrdersNameTheirProductInTheOrderText) {
  // The agent's X12 document: the envelope with "LOSX12", the order text as data.
  const auto x12 = [&](const std::string& order_text, bool card) {
    XmlDocument request;
    const SessionIdentity identity{"DEMO", "1001", "officer", "Pass1234", server_.BaseUrl()};
    // The same builder is used as for Point orders, with the X12 text in the record's place. Only
    // losid is renamed afterwards.
    BuildPointRequest(request, identity, false, UserSettings{}, order_text);
    SetNodeText(request.SelectSingleNode("root/interfaces/interface"), "losid", "LOSX12");
    if (card) {
      // The card goes under the exports node, because this lambda does not keep the order node the
      // builder returns.
      AddCreditCard(request.SelectSingleNode("root/interfaces/interface/exports"),
                    "3782-822463-10005", 5, "2040", "Ann Adams");
    }
    return Post(request.Xml()).status_text;
  };
  // The product is named by the REF~55 line; RESCORE is stored as product "103". With a card, the
  // order is accepted.
  EXPECT_EQ(x12("ST~833~0001\nBGN~00\nREF~55~RESCORE\nLX~1\nIN1~1~01~SY~123456789\nIN2~02~ANN\n"
                "IN2~05~ADAMS\nSE~3~0001\n",
                true),
            kSubmitAcceptedText);
  // The same product without a card is refused, as a Point order for it would be.
  EXPECT_EQ(x12("ST~833~0001\nREF~55~RESCORE\nSE~3~0001\n", false),
            "Error: The product \"Rapid Rescore\" must be paid by credit card. Enter a card and "
            "send the order again.");
  // An unknown name is quoted back in the refusal.
  EXPECT_EQ(x12("ST~833~0001\nREF~55~NOSUCH\n", false),
            "Error: The order names no product that is offered (\"NOSUCH\").");
  const SandboxData data = Data();
  // Only the first of the three X12 orders was accepted, so there is one report.
  ASSERT_EQ(data.mailbox.size(), 1u);
  EXPECT_EQ(data.mailbox[0].los_id, "LOSX12");
  EXPECT_EQ(data.mailbox[0].product_id, "103");
  // The report and its print image name the order's applicant.
  EXPECT_NE(data.mailbox[0].data.find("IN1~1~01~SY~123456789\r\nIN2~18~ANN ADAMS\r\n"),
            std::string::npos)
      << data.mailbox[0].data;
  EXPECT_NE(data.mailbox[0].print_image.find("APPLICANT: ANN ADAMS\r\n"), std::string::npos)
      << data.mailbox[0].print_image;
}

}  // namespace
}  // namespace tarnwick::sandbox
