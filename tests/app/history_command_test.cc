// The history command: the dates --since takes, the table and the JSON of a real history
// file, and what it says when there is nothing or the date is wrong.
#include "app/history_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "control/order_journal.h"
#include "platform/wall_clock.h"
#include "testing/manual_clocks.h"
#include "testing/sandbox.h"

namespace tarnwick::app {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Converts a time point to milliseconds since the epoch, the unit ParseHistoryDate returns.
std::int64_t Ms(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

TEST(HistoryDateTest, SinceTakesDaysAsAnOfficerWritesThem) {
  // Now is mid-afternoon, and every accepted form maps to local midnight of its day. For example,
  // 7d is 13 minus 7, giving Dec 6, and 0d gives today.
  const auto now = LocalTimePoint(2026, 12, 13, 15, 45, 10);
  const struct {
    const char* text;
    std::optional<std::chrono::system_clock::time_point> day;
  } cases[] = {
      {"2026-12-01", LocalTimePoint(2026, 12, 1)},
      {"12/01/2026", LocalTimePoint(2026, 12, 1)},
      {"2/3/2026", LocalTimePoint(2026, 2, 3)},
      {"today", LocalTimePoint(2026, 12, 13)},
      {"yesterday", LocalTimePoint(2026, 12, 12)},
      {"7d", LocalTimePoint(2026, 12, 6)},
      {"0d", LocalTimePoint(2026, 12, 13)},
      {"2026-02-30", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"13/01/2026", std::nullopt},
      {"12/01/26", std::nullopt},
      {"2026-12-1", std::nullopt},
      {"last week", std::nullopt},
      {"d", std::nullopt},
      {"-3d", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<std::int64_t> parsed = ParseHistoryDate(c.text, now);
    // ASSERT rather than EXPECT, so a wrongly accepted date stops before *parsed is compared.
    ASSERT_EQ(parsed.has_value(), c.day.has_value());
    if (c.day) {
      EXPECT_EQ(*parsed, Ms(*c.day));
    }
  }
}

class HistoryCommandTest : public testing::SandboxTest {
 protected:
  // An order of `borrower` taken up at `at`, with the further steps given.
  void Order(const std::string& borrower, std::chrono::system_clock::time_point at,
             const std::vector<JournalRow>& steps) {
    // The clock is set to the order's time, and each later step lands three minutes after the one
    // before. The journal is reopened per order on the same file, so orders accumulate.
    clock_.Set(at);
    OrderJournal journal(clock_);
    // An empty string from Open means it opened.
    ASSERT_EQ(journal.Open(file_, kDefaultHistoryDays), "");
    // The new order id ties every later step row to this order.
    const std::string id = journal.NewOrderId();
    JournalRow taken;
    taken.order = id;
    taken.step = journal_step::kTakenUp;
    taken.borrower = borrower;
    taken.los = "point36";
    journal.Record(taken);
    for (JournalRow step : steps) {
      clock_.Advance(std::chrono::minutes(3));
      step.order = id;
      journal.Record(step);
    }
  }
  int Run(const HistoryOptions& options) {
    // Both streams are emptied so each Run's output stands alone. Now is fixed at Dec 13 16:00, so
    // "today" means Dec 13.
    out_.str("");
    err_.str("");
    return PrintHistory(options, file_, LocalTimePoint(2026, 12, 13, 16, 0, 0), out_, err_);
  }

  ManualWallClock clock_;
  std::filesystem::path file_ = sandbox_.Root() / "config" / kJournalFileName;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(HistoryCommandTest, ABadDateIsRefusedWithTheFormsItTakes) {
  // Options are since, borrower filter and JSON. 31/12/2026 is read month-first, so month 31 is
  // refused with exit code 2. The error lists an accepted form and nothing reaches out_.
  EXPECT_EQ(Run({"31/12/2026", "", false}), 2);
  EXPECT_THAT(err_.str(), HasSubstr("\"31/12/2026\" is not a date"));
  EXPECT_THAT(err_.str(), HasSubstr("2026-12-01"));
  EXPECT_THAT(out_.str(), IsEmpty());
}

TEST_F(HistoryCommandTest, AWorkstationWithoutHistorySaysSoAndMakesNoFile) {
  // With no history, the command says so, creates no file, and in JSON mode prints an empty array.
  EXPECT_EQ(Run({}), 0);
  EXPECT_THAT(out_.str(), HasSubstr("No orders yet"));
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_EQ(Run({"", "", true}), 0);
  EXPECT_EQ(nlohmann::json::parse(out_.str()), nlohmann::json::array());
}

TEST_F(HistoryCommandTest, OrdersNewestFirstWithStateAndReportAsTableAndJson) {
  JournalRow sent;
  sent.step = journal_step::kSent;
  sent.product = "101";
  JournalRow written;
  written.step = journal_step::kWritten;
  written.file = "C:\\POINT\\BORROWER\\SMITH.txt";
  written.host_file = "/home/officer/drive_c/POINT/BORROWER/SMITH.txt";
  JournalRow refused;
  refused.step = journal_step::kRefused;
  refused.detail = "Error: Invalid user name or password.";
  // Three orders: one on Dec 10 that reached written, one on Dec 13 refused, and one on Dec 13
  // only sent. The table lists them newest first.
  Order("John Smith", LocalTimePoint(2026, 12, 10, 9, 0), {sent, written});
  Order("Mary Jones", LocalTimePoint(2026, 12, 13, 11, 30), {refused});
  Order("Al Smithers", LocalTimePoint(2026, 12, 13, 12, 0), {sent});

  ASSERT_EQ(Run({}), 0);
  const std::string table = out_.str();
  const size_t smithers = table.find("Al Smithers");
  const size_t jones = table.find("Mary Jones");
  const size_t smith = table.find("John Smith");
  ASSERT_NE(smith, std::string::npos);
  EXPECT_LT(smithers, jones);
  EXPECT_LT(jones, smith);
  EXPECT_THAT(table, HasSubstr("2026-12-10 09:00"));
  // An order whose report was written shows as "report back", with the host path. The refusal
  // detail is shown as well.
  EXPECT_THAT(table, HasSubstr("report back"));
  EXPECT_THAT(table, HasSubstr(written.host_file));
  EXPECT_THAT(table, HasSubstr(refused.detail));

  // Since today drops the Dec 10 order. The filter "smith" still matches the third borrower, so
  // matching is a substring search.
  ASSERT_EQ(Run({"today", "smith", false}), 0);
  EXPECT_THAT(out_.str(), HasSubstr("Al Smithers"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("John Smith")));
  EXPECT_THAT(out_.str(), Not(HasSubstr("Mary Jones")));

  // The uppercase SMITH matches two borrowers, so the filter ignores case. The product comes from
  // the sent step and the report fields from the written step. Steps run taken up, sent, written.
  ASSERT_EQ(Run({"2026-12-01", "SMITH", true}), 0);
  const nlohmann::json orders = nlohmann::json::parse(out_.str());
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0]["borrower"], "Al Smithers");
  EXPECT_EQ(orders[0]["state"], "sent");
  EXPECT_EQ(orders[1]["borrower"], "John Smith");
  EXPECT_EQ(orders[1]["state"], "report back");
  EXPECT_EQ(orders[1]["product"], "101");
  EXPECT_EQ(orders[1]["report_file"], written.file);
  EXPECT_EQ(orders[1]["report_host_file"], written.host_file);
  ASSERT_EQ(orders[1]["steps"].size(), 3u);
  EXPECT_EQ(orders[1]["steps"][2]["step"], journal_step::kWritten);

  ASSERT_EQ(Run({"", "Brown", false}), 0);
  // When no order matches, the command prints exactly this one line.
  EXPECT_EQ(out_.str(), "No orders match.\n");
}

}  // namespace
}  // namespace tarnwick::app
