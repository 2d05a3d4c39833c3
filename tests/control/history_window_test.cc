// The History window over a real order history: today's orders with their state, found by
// the borrower's name, each with its report's file; printing again through the control's
// hook; and a history that could not be opened said as such.
#include "control/history_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/manual_clocks.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"
#include "ui/user_event.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace step = journal_step;

class HistoryWindowTest : public testing::SandboxTest {
 protected:
  HistoryWindowTest() { EXPECT_EQ(journal_.Open(file_, kDefaultHistoryDays), ""); }

  // An order of `borrower` whose steps are written one minute apart, then 9 more minutes on.
  std::string Order(const std::string& borrower, std::vector<JournalRow> steps) {
    const std::string id = journal_.NewOrderId();
    for (JournalRow& row : steps) {
      row.order = id;
      row.borrower = borrower;
      row.los = "x12demo";
      journal_.Record(row);
      clock_.Advance(std::chrono::minutes(1));
    }
    clock_.Advance(std::chrono::minutes(10 - static_cast<int>(steps.size())));
    return id;
  }
  static JournalRow Step(const char* name, std::string detail = "") {
    JournalRow row;
    row.step = name;
    row.detail = std::move(detail);
    return row;
  }
  static JournalRow Written(std::string file, std::string host_file) {
    JournalRow row = Step(step::kWritten);
    row.file = std::move(file);
    row.host_file = std::move(host_file);
    return row;
  }
  static const ListBox& List(const HistoryWindow& window) {
    return window.Get<ListBox>("lstOrders");
  }
  static std::string Shown(const HistoryWindow& window, const char* name) {
    const Control& control = window.Get<Control>(name);
    if (const auto* label = dynamic_cast<const Label*>(&control)) return label->Caption();
    return dynamic_cast<const TextBox&>(control).Text();
  }

  ManualWallClock clock_{LocalTimePoint(2026, 12, 12, 9, 0, 0)};
  TestHost host_{nullptr};
  std::filesystem::path file_ = sandbox_.Root() / "config" / kJournalFileName;
  OrderJournal journal_{clock_};
};

TEST_F(HistoryWindowTest, ListsTodaysOrdersWithTheirStateAndReportFileAndFindsThemByBorrower) {
  clock_.Set(LocalTimePoint(2026, 12, 11, 16, 0, 0));
  Order("Yesterday Jones", {Step(step::kTakenUp), Step(step::kSent)});
  clock_.Set(LocalTimePoint(2026, 12, 12, 9, 0, 0));
  Order("John Smith", {Step(step::kTakenUp), Step(step::kSent, "File successfully sent")});
  JournalRow printed = Step(step::kPrinted, "LaserJet");
  printed.number = 17;
  Order("Mary Jones",
        {Step(step::kTakenUp), Step(step::kSent), Step(step::kReceived, "spool entry 12"),
         Written("C:\\X12\\import\\0.200", "/srv/c/X12/import/0.200"), printed});
  Order("Ann Brown", {Step(step::kTakenUp), Step(step::kRefused, "Card declined")});

  HistoryWindow window(HistoryPorts{host_, journal_, clock_, {}});
  window.Show();
  EXPECT_EQ(window.Caption(), "History");
  EXPECT_THAT(List(window).Items(),
              ElementsAre("9:20 AM  Ann Brown - refused", "9:10 AM  Mary Jones - printed",
                          "9:00 AM  John Smith - sent"));
  // The newest is selected as the window opens; printing is not offered without a printer.
  EXPECT_EQ(List(window).ListIndex(), 0);
  EXPECT_EQ(Shown(window, "lblDetail"), "Refused by the provider at 9:21 AM: Card declined");
  EXPECT_FALSE(window.Get<Button>("btnPrint").Visible());

  window.Deliver(UserEvent::Select("lstOrders", 1));
  EXPECT_EQ(Shown(window, "lblDetail"), "The report was printed at 9:14 AM on LaserJet.");
  EXPECT_EQ(Shown(window, "txtFile"), "/srv/c/X12/import/0.200");
  EXPECT_EQ(Shown(window, "txtLosFile"), "C:\\X12\\import\\0.200");
  window.Deliver(UserEvent::Select("lstOrders", 2));
  EXPECT_EQ(Shown(window, "txtFile"), "No report has come back yet.");
  EXPECT_EQ(Shown(window, "txtLosFile"), "");

  // Part of the name, in any case; the order selected stays selected while it is listed.
  window.Deliver(UserEvent::Select("lstOrders", 1));
  window.Deliver(UserEvent::Change("txtBorrower", "JONES"));
  EXPECT_THAT(List(window).Items(), ElementsAre("9:10 AM  Mary Jones - printed"));
  window.Deliver(UserEvent::Change("txtBorrower", "o"));
  EXPECT_THAT(List(window).Items(),
              ElementsAre("9:20 AM  Ann Brown - refused", "9:10 AM  Mary Jones - printed",
                          "9:00 AM  John Smith - sent"));
  EXPECT_EQ(List(window).ListIndex(), 1);
  window.Deliver(UserEvent::Change("txtBorrower", "Garcia"));
  EXPECT_TRUE(List(window).Items().empty());
  EXPECT_EQ(Shown(window, "lblDetail"),
            "No order of today has a borrower whose name holds \"Garcia\".");
  EXPECT_EQ(Shown(window, "txtFile"), "");
}

TEST_F(HistoryWindowTest, PrintAgainHandsTheSelectedOrderOnAndShowsWhatBecameOfIt) {
  const std::string smith = Order("John Smith", {Step(step::kTakenUp), Step(step::kSent)});
  const std::string jones =
      Order("Mary Jones", {Step(step::kReceived), Written("C:\\X12\\0.200", "/srv/0.200")});
  std::vector<std::string> printed;
  HistoryWindow window(HistoryPorts{host_, journal_, clock_, [&](const OrderSummary& order) {
                                      printed.push_back(order.id);
                                      JournalRow row = Step(step::kPrinted, "LaserJet");
                                      row.order = order.id;
                                      journal_.Record(row);
                                    }});
  window.Show();
  // An order whose report has not come back has nothing to print.
  window.Deliver(UserEvent::Select("lstOrders", 1));
  EXPECT_FALSE(window.Get<Button>("btnPrint").Enabled());
  window.Deliver(UserEvent::Select("lstOrders", 0));
  ASSERT_TRUE(window.Get<Button>("btnPrint").Enabled());
  window.Deliver(UserEvent::Click("btnPrint"));
  EXPECT_THAT(printed, ElementsAre(jones));
  EXPECT_THAT(List(window).Items(),
              ElementsAre("9:10 AM  Mary Jones - printed", "9:00 AM  John Smith - sent"));
  EXPECT_EQ(List(window).ListIndex(), 0);
  EXPECT_THAT(Shown(window, "lblDetail"), HasSubstr("printed at 9:20 AM on LaserJet"));
  EXPECT_NE(smith, jones);
}

// Another page or agent writes to the same history file while the window is open: its steps
// show at the next look, with the person's selection kept; a look that finds nothing new
// leaves the list as it was.
TEST_F(HistoryWindowTest, StepsWrittenElsewhereShowWithoutAsking) {
  const std::string smith = Order("John Smith", {Step(step::kTakenUp), Step(step::kSent)});
  Order("Mary Jones", {Step(step::kTakenUp)});
  HistoryWindow window(HistoryPorts{host_, journal_, clock_, {}});
  window.Show();
  window.Deliver(UserEvent::Select("lstOrders", 1));
  Timer& refresh = window.Get<Timer>("tmrRefresh");
  EXPECT_TRUE(refresh.Enabled());
  EXPECT_GT(refresh.Interval(), 0);

  const uint64_t untouched = List(window).Version();
  refresh.RaiseTimer();
  EXPECT_EQ(List(window).Version(), untouched);

  OrderJournal elsewhere(clock_);
  ASSERT_EQ(elsewhere.Open(file_, kDefaultHistoryDays), "");
  JournalRow report = Step(step::kReceived, "spool entry 3");
  report.order = smith;
  elsewhere.Record(report);
  JournalRow taken = Step(step::kTakenUp);
  taken.order = elsewhere.NewOrderId();
  taken.borrower = "Ann Brown";
  elsewhere.Record(taken);
  refresh.RaiseTimer();
  EXPECT_THAT(List(window).Items(),
              ElementsAre("9:20 AM  Ann Brown - taken up", "9:10 AM  Mary Jones - taken up",
                          "9:00 AM  John Smith - report back"));
  ASSERT_EQ(List(window).ListIndex(), 2);
  EXPECT_EQ(window.Listed()[2].id, smith);
}

TEST_F(HistoryWindowTest, AHistoryThatCouldNotBeOpenedIsSaidWithWhatToDo) {
  // The history's folder is a file: the journal cannot be made there.
  sandbox_.Write("blocked", "not a folder");
  OrderJournal closed(clock_);
  EXPECT_NE(closed.Open(sandbox_.Root() / "blocked" / kJournalFileName, kDefaultHistoryDays), "");
  OrderJournal never_opened(clock_);
  for (OrderJournal* journal : {&closed, &never_opened}) {
    HistoryWindow window(HistoryPorts{host_, *journal, clock_, [](const OrderSummary&) {}});
    const Label& trouble = window.Get<Label>("lblTrouble");
    EXPECT_TRUE(trouble.Visible());
    EXPECT_THAT(trouble.Caption(), StartsWith("The order history could not be opened: "));
    EXPECT_THAT(trouble.Caption(), HasSubstr("restart Tarnwick"));
    EXPECT_FALSE(window.Get<ListBox>("lstOrders").Visible());
    EXPECT_FALSE(window.Get<Button>("btnPrint").Visible());
    EXPECT_TRUE(window.Get<Button>("btnClose").Visible());
    EXPECT_FALSE(window.Get<Timer>("tmrRefresh").Enabled()) << "nothing to look for";
  }
  // The file's own error names the folder and what to put right, in one sentence of its own.
  HistoryWindow window(HistoryPorts{host_, closed, clock_, {}});
  const std::string& said = window.Get<Label>("lblTrouble").Caption();
  EXPECT_THAT(said, HasSubstr("blocked"));
  EXPECT_THAT(said, HasSubstr("writable. Once that is put right, restart Tarnwick."));
}

}  // namespace
}  // namespace tarnwick
