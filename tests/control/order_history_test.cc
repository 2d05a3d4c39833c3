// The order history of a whole control on the order road: an order taken up from Point and
// sent or refused leaves its steps, and nothing of its card or the password reaches the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "control/order_journal.h"
#include "control/order_road_fixture.h"
#include "server/submit_answer.h"
#include "testing/main_form_access.h"
#include "ui/user_event.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PointRecord;

class OrderHistory : public testing::OrderRoadTest {
 protected:
  OrderHistory() { EXPECT_EQ(workstation_.Journal().Open(file_, kDefaultHistoryDays), ""); }

  std::vector<OrderSummary> History() { return workstation_.Journal().Orders(0); }
  static std::vector<std::string> StepNames(const OrderSummary& order) {
    std::vector<std::string> names;
    for (const JournalRow& row : order.steps) names.push_back(row.step);
    return names;
  }
  // Every byte of the history as it lies on the disk, its WAL included.
  std::string FileBytes() const {
    std::string bytes;
    for (const char* suffix : {"", "-wal"}) {
      std::ifstream in(file_.string() + suffix, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      bytes += text.str();
    }
    return bytes;
  }

  std::filesystem::path file_ = sandbox_.Root() / "config" / kJournalFileName;
};

TEST_F(OrderHistory, ACardOrderIsTakenUpAndSentAndNoCardDetailReachesTheFile) {
  MainForm& control = LoggedIn();
  Settings().PromptForProduct = true;
  Settings().PromptForCreditCard = true;
  DropExport(PointRecord("Smith"));
  Tick();
  ASSERT_TRUE(Panel().frmCC.Visible());
  int rescore = -1;
  for (int i = 0; i < Panel().cmbProducts.ListCount(); ++i) {
    if (Panel().cmbProducts.List(i) == "Rapid Rescore") rescore = i;
  }
  ASSERT_GE(rescore, 0);
  Perform(UserEvent::Select("cmbProducts", rescore));
  Perform(UserEvent::Change("txtCCAcount", "4111111111111111"));
  Perform(UserEvent::Change("txtCCName", "Jane Q Cardholder"));
  Perform(UserEvent::Select("cmbCCExpiresMonth", 2));
  Perform(UserEvent::Select("cmbCCExpiresYear", 3));
  Perform(UserEvent::Click("btnSubmit"));
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Status(), kSubmitAcceptedText);

  std::vector<OrderSummary> history = History();
  ASSERT_EQ(history.size(), 1u);
  const OrderSummary& order = history[0];
  EXPECT_THAT(StepNames(order), ElementsAre(journal_step::kTakenUp, journal_step::kSent));
  EXPECT_EQ(order.state, "sent");
  EXPECT_EQ(order.borrower, "John Smith 1001");
  EXPECT_EQ(order.los, "point36");
  EXPECT_EQ(order.product, "103");
  EXPECT_EQ(order.steps[0].los_key, "C:\\POINT\\BORROWER\\SMITH.BRW");
  EXPECT_THAT(order.steps[0].file, HasSubstr("TELMARO.EXP"));
  EXPECT_THAT(order.steps[0].host_file, HasSubstr(sandbox_.Root().string()));
  EXPECT_EQ(order.steps[1].detail, kSubmitAcceptedText);

  // Neither the card in any form, its holder nor the password is in the file.
  const std::string bytes = FileBytes();
  ASSERT_THAT(bytes, HasSubstr("John Smith 1001"));
  for (const char* secret :
       {"4111111111111111", "4111-1111-1111-1111", "Jane Q Cardholder", "Pass1234"}) {
    SCOPED_TRACE(secret);
    EXPECT_THAT(bytes, Not(HasSubstr(secret)));
  }
  (void)control;
}

TEST_F(OrderHistory, ARefusalIsKeptWithTheServersTextAndAnUnansweredOrderKeepsItsId) {
  MainForm& control = LoggedIn();
  Settings().PromptForProduct = false;
  Settings().DefaultProductID = "101";
  std::string& password = testing::StateOf(control).session.identity.password;
  password = "wrong";
  DropExport(PointRecord("Smith"));
  Tick();
  password = "Pass1234";
  ASSERT_EQ(Status(), "Error: Invalid user name or password.");
  Perform(UserEvent::Click("btnContinue"));

  // An answer that is not XML leaves the order held: taken up again, it is the same order.
  server_.Faults().Set(sandbox::SandboxFault::kHtmlPage, kSubmitPath);
  DropExport(PointRecord("Jones"));
  Tick();
  ASSERT_EQ(Status(), kSubmitInvalidText);
  server_.Faults().Clear();
  Perform(UserEvent::Click("btnContinue"));
  Tick();
  ASSERT_EQ(Status(), kSubmitAcceptedText);

  std::vector<OrderSummary> history = History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].state, "sent");
  EXPECT_EQ(history[0].borrower, "John Jones 1001");
  EXPECT_THAT(StepNames(history[0]), ElementsAre(journal_step::kTakenUp, journal_step::kSent));
  EXPECT_EQ(history[1].state, "refused");
  EXPECT_EQ(history[1].detail, "Error: Invalid user name or password.");
  EXPECT_THAT(StepNames(history[1]), ElementsAre(journal_step::kTakenUp, journal_step::kRefused));
}

}  // namespace
}  // namespace tarnwick
