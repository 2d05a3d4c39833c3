// The journal file on a real SQLite file: rows kept whole, orders pruned by their last step,
// writers on several connections and threads at once, and the failures of the file itself.
#include "platform/journal_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "support/control_error.h"
#include "testing/control_errors.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a row with only order, step and time set; every other field keeps its default, so number
// stays nullopt, as the first row of the round-trip test checks.
JournalRow Row(std::string order, std::string step, std::int64_t at_ms) {
  JournalRow row;
  row.order = std::move(order);
  row.step = std::move(step);
  row.at_ms = at_ms;
  return row;
}

// Flattens rows to "order:step" strings, so one ElementsAre can check both which rows came back
// and their sequence.
std::vector<std::string> Orders(const std::vector<JournalRow>& rows) {
  std::vector<std::string> orders;
  for (const JournalRow& row : rows) orders.push_back(row.order + ":" + row.step);
  return orders;
}

class JournalFileTest : public testing::SandboxTest {
 protected:
  // Two directory levels below the sandbox root that do not exist yet; opening with creation asked
  // for must make them, since stat finds the file afterwards.
  std::filesystem::path file_ = sandbox_.Root() / "config" / "tarnwick" / "history.db";
};

TEST_F(JournalFileTest, AMissingFileIsMadeOnlyWhenAskedAndOnlyItsOwnerMayReadIt) {
  // With creation not asked for, a missing file gives a null journal rather than an error, and
  // nothing is left on disk.
  EXPECT_EQ(OpenJournalFile(file_, false), nullptr);
  EXPECT_FALSE(std::filesystem::exists(file_));
  ASSERT_NE(OpenJournalFile(file_, true), nullptr);
  struct stat info {};
  ASSERT_EQ(stat(file_.c_str(), &info), 0);
  // Masking keeps just the permission bits; 0600 is owner read and write, with nothing for group
  // or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(OpenJournalFile(file_, false), nullptr);
}

TEST_F(JournalFileTest, RowsComeBackWholeAndInTheOrderWritten) {
  JournalRow full = Row("A", "report written", 2000);
  full.borrower = "John Smith";
  full.los = "point36";
  full.los_key = "C:\\POINT\\BORROWER\\SMITH.BRW";
  full.product = "101";
  full.file = "C:\\POINT\\BORROWER\\SMITH.txt";
  full.host_file = "/home/officer/drive_c/POINT/BORROWER/SMITH.txt";
  full.address = "Report.asp?ID=7";
  // Quotes, a semicolon and SQL words must be stored as plain text and come back byte for byte.
  full.detail = "O'Brien \"quoted\" ; DROP TABLE step";
  // An explicit zero, to tell a number of zero apart from no number, which the first row carries.
  full.number = 0;
  {
    // The writing connection closes at the end of this block, before another connection reads the
    // file.
    std::unique_ptr<JournalFile> journal = OpenJournalFile(file_, true);
    journal->Append(Row("A", "taken up", 1000));
    journal->Append(full);
  }
  // Read by another connection, as the history command does.
  std::vector<JournalRow> rows = OpenJournalFile(file_, false)->Rows(0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].step, "taken up");
  EXPECT_EQ(rows[0].number, std::nullopt);
  // Ids rise in the order rows were appended.
  EXPECT_LT(rows[0].id, rows[1].id);
  // The journal assigns the id, so it is copied into the expected row before the whole rows are
  // compared.
  full.id = rows[1].id;
  EXPECT_EQ(rows[1], full);
}

TEST_F(JournalFileTest, RowsSinceADayGiveWholeOrdersAndPruningDropsOrdersByTheirLastStep) {
  std::unique_ptr<JournalFile> journal = OpenJournalFile(file_, true);
  // Order "old" ended long ago; "long" began long ago and has a recent step.
  journal->Append(Row("old", "taken up", 100));
  journal->Append(Row("long", "taken up", 200));
  journal->Append(Row("old", "sent", 300));
  journal->Append(Row("new", "taken up", 5000));
  journal->Append(Row("long", "report written", 6000));

  // "long" began at 200 but has a step at 6000, so all of its rows come back; "old", with steps at
  // 100 and 300, is left out, and the kept rows stay in writing order.
  EXPECT_THAT(Orders(journal->Rows(1000)),
              ElementsAre("long:taken up", "new:taken up", "long:report written"));
  // Two rows go, but the count is one, because it counts orders, and "old" is the only order whose
  // last step is before 1000.
  EXPECT_EQ(journal->PruneBefore(1000), 1u);
  EXPECT_THAT(Orders(journal->Rows(0)),
              ElementsAre("long:taken up", "new:taken up", "long:report written"));
  // A second prune finds no order left to drop.
  EXPECT_EQ(journal->PruneBefore(1000), 0u);
}

TEST_F(JournalFileTest, WritersOnSeveralConnectionsAndThreadsLoseNoRow) {
  // Makes the file up front and closes it at once, so the threads only open an existing file.
  OpenJournalFile(file_, true);
  constexpr int kWriters = 4;
  constexpr int kRowsEach = 50;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([this, w] {
      // Each thread has its own connection, so the writes contend on the file itself.
      std::unique_ptr<JournalFile> journal = OpenJournalFile(file_, true);
      for (int i = 0; i < kRowsEach; ++i) {
        journal->Append(Row("writer" + std::to_string(w), "step " + std::to_string(i), i));
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  std::vector<JournalRow> rows = OpenJournalFile(file_, false)->Rows(0);
  // 4 writers times 50 rows gives 200 rows.
  ASSERT_EQ(rows.size(), static_cast<size_t>(kWriters * kRowsEach));
  // Each writer's rows are all there, in its own order.
  for (int w = 0; w < kWriters; ++w) {
    // Walks this writer's rows in file order; they must read "step 0" through "step 49" with no
    // gap.
    int next = 0;
    for (const JournalRow& row : rows) {
      if (row.order == "writer" + std::to_string(w)) {
        EXPECT_EQ(row.step, "step " + std::to_string(next++));
      }
    }
    EXPECT_EQ(next, kRowsEach);
  }
}

TEST_F(JournalFileTest, AFileThatIsNotAJournalSaysSoAndWhatToDo) {
  std::filesystem::create_directories(file_.parent_path());
  // Plain text rather than a database file.
  std::ofstream(file_) << "these are not the pages of a database, but a letter to the bank";
  ControlError error =
      testing::ExpectControlError(kErrInvalidFileFormat, [&] { OpenJournalFile(file_, true); });
  EXPECT_THAT(error.Description(), HasSubstr(file_.string()));
  EXPECT_THAT(error.Description(), HasSubstr("move it aside"));
}

}  // namespace
}  // namespace tarnwick
