// The order journal: what each order's steps make of it, which order a report answers, the
// controls of a workstation writing at once, the days kept, and a journal that cannot be
// kept never stopping anything.
#include "control/order_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "testing/manual_clocks.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace step = journal_step;

// Builds a bare step row with only its order id, step name and time set. Every other field keeps
// JournalRow's defaults, so tests set file, detail, number or borrower on the returned copy.
JournalRow Step(std::string order, std::string name, std::int64_t at_ms = 0) {
  JournalRow row;
  row.order = std::move(order);
  row.step = std::move(name);
  row.at_ms = at_ms;
  return row;
}

// Each case folds one order's steps on their own, then checks the state and detail FoldOrders
// derives and that every step row stays on the order. A later step can override an earlier one: a
// refusal followed by kSent reads "sent", and a failed print followed by kPrinted reads "printed".
// Neither kOpened nor a good import after printing moves the order off "printed".
TEST(FoldOrdersTest, TheStepsOfAnOrderTellItsState) {
  struct Case {
    const char* name;
    std::vector<JournalRow> steps;
    std::string state;
    // Left empty by default, so only the refused and failed cases name a detail.
    std::string detail = "";
  };
  JournalRow written = Step("o", step::kWritten);
  written.file = "C:\\POINT\\BORROWER\\SMITH.txt";
  JournalRow refused = Step("o", step::kRefused);
  refused.detail = "Error: Invalid user name or password.";
  // An import's number is its exit status: 0 reads as "imported", while 3 reads as "failed" with
  // the detail "the import program ended with status 3".
  JournalRow import_ok = Step("o", step::kImportEnded);
  import_ok.number = 0;
  JournalRow import_bad = Step("o", step::kImportEnded);
  import_bad.number = 3;
  JournalRow print_failed = Step("o", step::kPrintFailed);
  print_failed.detail = "the printer stopped";
  const Case cases[] = {
      {"taken up only", {Step("o", step::kTakenUp)}, "taken up"},
      {"sent", {Step("o", step::kTakenUp), Step("o", step::kSent)}, "sent"},
      {"refused", {Step("o", step::kTakenUp), refused}, "refused", refused.detail},
      {"refused, then sent again", {refused, Step("o", step::kSent)}, "sent"},
      {"report received", {Step("o", step::kSent), Step("o", step::kReceived)}, "report back"},
      {"report written",
       {Step("o", step::kSent), Step("o", step::kReceived), written},
       "report back"},
      {"import started", {written, Step("o", step::kImportStarted)}, "imported"},
      {"import ended well", {written, import_ok}, "imported"},
      {"import ended badly",
       {written, import_bad},
       "failed",
       "the import program ended with status 3"},
      {"printed", {written, Step("o", step::kImportStarted), Step("o", step::kPrinted)}, "printed"},
      {"printed, then Point's import ended well",
       {written, Step("o", step::kImportStarted), Step("o", step::kPrinted), import_ok},
       "printed"},
      {"print failed", {written, print_failed}, "failed", "the printer stopped"},
      {"print failed, printed again",
       {written, print_failed, Step("o", step::kPrinted)},
       "printed"},
      {"opened after printing",
       {written, Step("o", step::kPrinted), Step("o", step::kOpened)},
       "printed"},
  };
  // SCOPED_TRACE names the case, so a failed expectation inside the loop tells which one broke.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OrderSummary> orders = FoldOrders(c.steps);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].state, c.state);
    EXPECT_EQ(orders[0].detail, c.detail);
    EXPECT_EQ(orders[0].steps.size(), c.steps.size());
  }
}

// The rows are given oldest first and both orders' steps are interleaved. Jones is expected first
// even though Smith's last step (3100) is later than Jones's only step (2000), so the order
// follows each order's first step: 2000 against 1000. The span first_ms..last_ms covers all of an
// order's steps. The report file comes from the kWritten row and the address from the kReportPage
// row.
TEST(FoldOrdersTest, OrdersComeNewestFirstWithTheirReportAndCanBeFoundByBorrower) {
  JournalRow smith = Step("a", step::kTakenUp, 1000);
  smith.borrower = "John Smith";
  JournalRow jones = Step("b", step::kTakenUp, 2000);
  jones.borrower = "Mary Jones";
  JournalRow written = Step("a", step::kWritten, 3000);
  written.file = "C:\\POINT\\BORROWER\\SMITH.txt";
  written.host_file = "/c/POINT/BORROWER/SMITH.txt";
  JournalRow page = Step("a", step::kReportPage, 3100);
  page.address = "Report.asp?ID=7";
  const std::vector<JournalRow> rows = {smith, jones, written, page};

  std::vector<OrderSummary> orders = FoldOrders(rows);
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].borrower, "Mary Jones");
  EXPECT_EQ(orders[1].borrower, "John Smith");
  EXPECT_EQ(orders[1].first_ms, 1000);
  EXPECT_EQ(orders[1].last_ms, 3100);
  EXPECT_EQ(orders[1].report_file, written.file);
  EXPECT_EQ(orders[1].report_host_file, written.host_file);
  EXPECT_EQ(orders[1].report_address, "Report.asp?ID=7");

  // The filter matches the borrower regardless of case and anywhere inside it: "hn Sm" spans the
  // end of the first name and the start of the last.
  for (const char* filter : {"smith", "SMITH", "hn Sm"}) {
    SCOPED_TRACE(filter);
    std::vector<OrderSummary> found = FoldOrders(rows, filter);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, "a");
  }
  // A filter that matches nobody gives an empty list, not an error.
  EXPECT_THAT(FoldOrders(rows, "Brown"), IsEmpty());
}

// Each test opens journal_ itself, so the failure tests can first spoil the path at file_. The
// manual wall clock starts at a fixed local time.
class OrderJournalTest : public testing::SandboxTest {
 protected:
  // An order of the LOS taken up and, when `sent`, sent.
  std::string Order(const std::string& los, const std::string& key, const std::string& borrower,
                    bool sent = true) {
    // The kSent row reuses the taken-up row with only its step changed, so both steps carry the
    // same LOS, key and borrower.
    const std::string id = journal_.NewOrderId();
    JournalRow taken = Step(id, step::kTakenUp);
    taken.los = los;
    taken.los_key = key;
    taken.borrower = borrower;
    journal_.Record(taken);
    if (sent) {
      taken.step = step::kSent;
      journal_.Record(taken);
    }
    // Each order starts a second after the previous one; OrderForReport's choice of the newest
    // waiting order depends on these distinct times.
    wall_clock_.Advance(std::chrono::seconds(1));
    return id;
  }

  ManualWallClock wall_clock_{LocalTimePoint(2026, 12, 12, 9, 30, 0)};
  std::filesystem::path file_ = sandbox_.Root() / "tarnwick" / kJournalFileName;
  OrderJournal journal_{wall_clock_};
};

// smith_old and smith share one file and borrower, smith being a second newer. unsent is only
// taken up. x12 shares a borrower name with the point36 Smith orders but belongs to another LOS.
TEST_F(OrderJournalTest, AReportAnswersTheNewestWaitingOrderOfItsFileElseOfItsBorrower) {
  ASSERT_EQ(journal_.Open(file_, kDefaultHistoryDays), "");
  const std::string smith_old = Order("point36", "C:\\POINT\\SMITH.BRW", "John Smith");
  const std::string smith = Order("point36", "C:\\POINT\\SMITH.BRW", "John Smith");
  const std::string jones = Order("point36", "C:\\POINT\\JONES.BRW", "Mary Jones");
  const std::string unsent = Order("point36", "C:\\POINT\\BROWN.BRW", "Al Brown", false);
  const std::string x12 = Order("CALYX", "C:\\LOS\\1.833", "John Smith");

  // The key is matched regardless of case, and of the two Smith orders the newer one answers.
  EXPECT_EQ(journal_.OrderForReport("point36", "c:\\point\\smith.brw", "John Smith"), smith);
  // With an empty key the borrower alone decides, again regardless of case.
  EXPECT_EQ(journal_.OrderForReport("point36", "", "mary jones"), jones);
  // The LOS name is compared regardless of case. A key no order has falls back to the borrower.
  EXPECT_EQ(journal_.OrderForReport("POINT36", "C:\\ELSEWHERE\\JONES.BRW", "Mary Jones"), jones);
  // The key alone is enough when the borrower is empty.
  EXPECT_EQ(journal_.OrderForReport("CALYX", "C:\\LOS\\1.833", ""), x12);

  // Once the newest has its report, the next report of that file answers the older order.
  JournalRow received = Step(smith, step::kReceived);
  // Once smith has received its report it no longer waits, so the same file's next report goes to
  // smith_old.
  journal_.Record(received);
  EXPECT_EQ(journal_.OrderForReport("point36", "C:\\POINT\\SMITH.BRW", ""), smith_old);

  // A report nothing was sent for, or of another LOS, is an order of its own.
  for (const auto& [los, key, borrower] :
       {std::tuple{"point36", "C:\\POINT\\BROWN.BRW", "Al Brown"},
        std::tuple{"CALYX", "C:\\POINT\\JONES.BRW", "Mary Jones"}}) {
    // Brown was never sent, so his report is not matched to the unsent order. The CALYX row
    // carries Jones's point36 key and name, yet the LOS must match too. In both cases a fresh
    // non-empty id comes back.
    SCOPED_TRACE(key);
    const std::string order = journal_.OrderForReport(los, key, borrower);
    EXPECT_NE(order, unsent);
    EXPECT_NE(order, jones);
    EXPECT_FALSE(order.empty());
  }
}

// Two threads share journal_ while other_agent, a second OrderJournal on the same file, writes at
// the same time. Each of the three makes 20 orders of four steps. Afterwards all 60 orders must be
// present, each whole with its four steps and the state "report back", and no trouble may be
// recorded.
TEST_F(OrderJournalTest, ControlsOnThreadsOfTheirOwnAndASecondAgentWriteAtOnce) {
  ASSERT_EQ(journal_.Open(file_, kDefaultHistoryDays), "");
  OrderJournal other_agent(wall_clock_);
  ASSERT_EQ(other_agent.Open(file_, kDefaultHistoryDays), "");
  constexpr int kOrdersEach = 20;
  auto control = [&](OrderJournal& journal) {
    for (int i = 0; i < kOrdersEach; ++i) {
      const std::string id = journal.NewOrderId();
      for (const char* name : {step::kTakenUp, step::kSent, step::kReceived, step::kWritten}) {
        journal.Record(Step(id, name));
      }
    }
  };
  std::thread first(control, std::ref(journal_));
  std::thread second(control, std::ref(journal_));
  std::thread third(control, std::ref(other_agent));
  first.join();
  second.join();
  third.join();

  std::vector<OrderSummary> orders = journal_.Orders(0);
  ASSERT_EQ(orders.size(), 3u * kOrdersEach);
  for (const OrderSummary& order : orders) {
    EXPECT_EQ(order.state, "report back");
    EXPECT_EQ(order.steps.size(), 4u);
  }
  EXPECT_EQ(journal_.TakeTrouble(), "");
}

TEST_F(OrderJournalTest, OrdersPastTheDaysKeptGoWhenTheJournalOpens) {
  ASSERT_EQ(journal_.Open(file_, kDefaultHistoryDays), "");
  const std::string old = Order("point36", "C:\\POINT\\OLD.BRW", "Old");
  // old is taken up at day 0 and recent at day 20. After the further 15 days, old is 35 days old
  // and recent is 15.
  wall_clock_.Advance(std::chrono::hours(24 * 20));
  const std::string recent = Order("point36", "C:\\POINT\\NEW.BRW", "New");
  wall_clock_.Advance(std::chrono::hours(24 * 15));

  // A fresh OrderJournal opened with 30 days kept drops only the 35-day-old order, so the pruning
  // happens when the journal opens.
  OrderJournal next_start(wall_clock_);
  ASSERT_EQ(next_start.Open(file_, 30), "");
  std::vector<OrderSummary> orders = next_start.Orders(0);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].id, recent);
}

// The file holds text that is no database. Open reports the damage, names the set-aside copy at
// file_ plus ".damaged", and still opens a fresh journal that records orders.
TEST_F(OrderJournalTest, ADamagedJournalIsSetAsideAndANewOneBegunSaidOnce) {
  std::filesystem::create_directories(file_.parent_path());
  std::ofstream(file_) << "this is no database: it is what a failing disk left behind";
  const std::string trouble = journal_.Open(file_, kDefaultHistoryDays);
  EXPECT_THAT(trouble, HasSubstr("damaged"));
  EXPECT_THAT(trouble, HasSubstr(file_.string() + ".damaged"));
  EXPECT_TRUE(std::filesystem::exists(file_.string() + ".damaged"));
  ASSERT_TRUE(journal_.IsOpen());

  const std::string order = Order("point36", "C:\\POINT\\SMITH.BRW", "John Smith");
  EXPECT_EQ(journal_.Orders(0).size(), 1u);
  EXPECT_EQ(journal_.Orders(0)[0].id, order);
  // TakeTrouble hands over Open's message once, then returns empty.
  EXPECT_EQ(journal_.TakeTrouble(), trouble);
  EXPECT_EQ(journal_.TakeTrouble(), "");
}

TEST_F(OrderJournalTest, AJournalThatCannotBeKeptRecordsNothingAndStopsNothing) {
  // Its folder is a file.
  sandbox_.Write("tarnwick", "a file where the folder should be");
  // Here the journal cannot be created at all, so Open's message says the history is not kept and
  // IsOpen stays false.
  const std::string trouble = journal_.Open(file_, kDefaultHistoryDays);
  EXPECT_THAT(trouble, HasSubstr("The order history is not kept"));
  EXPECT_FALSE(journal_.IsOpen());
  // Recording still goes on without failing and NewOrderId still gives an id. Orders lists
  // nothing, yet OrderForReport still returns an id, so a report always gets an order.
  const std::string order = Order("point36", "C:\\POINT\\SMITH.BRW", "John Smith");
  EXPECT_FALSE(order.empty());
  EXPECT_THAT(journal_.Orders(0), IsEmpty());
  EXPECT_FALSE(journal_.OrderForReport("point36", "C:\\POINT\\SMITH.BRW", "").empty());
  EXPECT_EQ(journal_.TakeTrouble(), trouble);
}

}  // namespace
}  // namespace tarnwick
