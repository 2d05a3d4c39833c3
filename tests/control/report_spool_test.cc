// The report spool: every report of a kept answer is handed on exactly once, across a crash
// at any point between keeping the answer and handing on its last report.
#include "control/report_spool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/control_error.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kSpool = "C:\\Program Files\\Tarnwick\\spool\\";

std::string Answer(std::initializer_list<const char*> data) {
  std::string xml = "<root><interfaces><interface><imports>";
  for (const char* d : data) xml += std::string("<import><data>") + d + "</data></import>";
  return xml + "</imports></interface></interfaces></root>";
}

class ReportSpoolTest : public testing::SandboxTest {
 protected:
  // Hands on by recording the report's data, in this process and in a file a crashed
  // process leaves behind.
  ReportHandOff Recorder() {
    return [this](size_t, const MailboxImport& report, const std::function<void()>&) {
      handed_.push_back(report.data);
      std::ofstream(sandbox_.Root() / "handed", std::ios::app) << report.data << "\n";
    };
  }
  std::vector<std::string> HandedFile() const {
    std::vector<std::string> lines;
    std::ifstream in(sandbox_.Root() / "handed");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path SpoolHost() const {
    return sandbox_.DriveC() / "Program Files/Tarnwick/spool";
  }

  std::vector<std::string> handed_;
};

TEST_F(ReportSpoolTest, AnswersAreHandedOnOldestFirstAndDroppedWhenDone) {
  ReportSpool spool(sandbox_.Files(), kSpool);
  SpoolEntry first = spool.Put(Answer({"a1", "a2"}));
  SpoolEntry second = spool.Put(Answer({"b1"}));
  EXPECT_LT(first.name, second.name);
  EXPECT_EQ(FinishSpool(spool, Recorder()), 3u);
  EXPECT_THAT(handed_, ElementsAre("a1", "a2", "b1"));
  EXPECT_THAT(spool.Entries(), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(SpoolHost()));
}

TEST_F(ReportSpoolTest, AFailedHandOffKeepsTheRestForTheNextRun) {
  ReportSpool spool(sandbox_.Files(), kSpool);
  SpoolEntry entry = spool.Put(Answer({"r0", "r1", "r2"}));
  auto fail_at_r1 = [&](size_t index, const MailboxImport& report,
                        const std::function<void()>& mark_done) {
    if (index == 1) throw ControlError(75, "disk full", "test");
    Recorder()(index, report, mark_done);
  };
  EXPECT_THROW(HandOnSpooled(spool, entry, fail_at_r1), ControlError);

  ReportSpool next_run(sandbox_.Files(), kSpool);
  std::vector<SpoolEntry> left = next_run.Entries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_THAT(left[0].done, ElementsAre(0u));
  EXPECT_EQ(FinishSpool(next_run, Recorder()), 2u);
  EXPECT_THAT(handed_, ElementsAre("r0", "r1", "r2"));
}

TEST_F(ReportSpoolTest, AProcessKilledMidwayLosesNoReportAndRepeatsNone) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child keeps the answer, hands on the first report and dies handing on the second.
  EXPECT_EXIT(
      {
        ReportSpool spool(sandbox_.Files(), kSpool);
        SpoolEntry entry = spool.Put(Answer({"r0", "r1", "r2"}));
        HandOnSpooled(
            spool, entry,
            [&](size_t index, const MailboxImport& report, const std::function<void()>& mark_done) {
              if (index == 1) _exit(9);
              Recorder()(index, report, mark_done);
            });
      },
      ::testing::ExitedWithCode(9), "");
  EXPECT_THAT(HandedFile(), ElementsAre("r0"));

  ReportSpool spool(sandbox_.Files(), kSpool);
  EXPECT_EQ(FinishSpool(spool, Recorder()), 2u);
  EXPECT_THAT(HandedFile(), ElementsAre("r0", "r1", "r2"));
  EXPECT_THAT(spool.Entries(), IsEmpty());
}

TEST_F(ReportSpoolTest, AReportMarkedBeforeItsLastStepIsNotHandedAgainAfterACrash) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child saves the first report's file, marks it, and dies before starting its import.
  EXPECT_EXIT(
      {
        ReportSpool spool(sandbox_.Files(), kSpool);
        SpoolEntry entry = spool.Put(Answer({"r0", "r1"}));
        HandOnSpooled(
            spool, entry,
            [&](size_t, const MailboxImport& report, const std::function<void()>& mark_done) {
              Recorder()(0, report, mark_done);
              mark_done();
              _exit(9);
            });
      },
      ::testing::ExitedWithCode(9), "");
  ReportSpool spool(sandbox_.Files(), kSpool);
  EXPECT_EQ(FinishSpool(spool, Recorder()), 1u);
  EXPECT_THAT(HandedFile(), ElementsAre("r0", "r1"));
}

TEST_F(ReportSpoolTest, HalfWrittenFilesOfACrashAreCleared) {
  // An answer whose write was cut short, marks of an answer already dropped, and a mark cut
  // short beside a whole answer.
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000007.xml.0123456789abcdef.tmp",
                 "<root><inter");
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000003.done", "0\n1\n");
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000005.xml", Answer({"x0", "x1"}));
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000005.done", "0\n1");
  ReportSpool spool(sandbox_.Files(), kSpool);
  std::vector<SpoolEntry> entries = spool.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_THAT(entries[0].done, ElementsAre(0u));
  EXPECT_FALSE(std::filesystem::exists(SpoolHost() / "0000000007.xml.0123456789abcdef.tmp"));
  EXPECT_FALSE(std::filesystem::exists(SpoolHost() / "0000000003.done"));
  EXPECT_EQ(spool.Put(Answer({"y"})).name, "0000000006");
  EXPECT_EQ(FinishSpool(spool, Recorder()), 2u);
  EXPECT_THAT(handed_, ElementsAre("x1", "y"));
}

TEST_F(ReportSpoolTest, AnUnwritableSpoolRefusesBeforeAnyReportIsHandedOn) {
  ReportSpool spool(sandbox_.Files(), "Q:\\nowhere\\spool\\");
  try {
    spool.Put(Answer({"r"}));
    FAIL() << "expected a refusal";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), 75);
    EXPECT_THAT(error.Description(), ::testing::HasSubstr("Q:\\nowhere\\spool\\"));
  }
}

}  // namespace
}  // namespace tarnwick
