// The report spool: every report of a kept answer is handed on exactly once, across a crash
// at any point between keeping the answer and handing on its last report.
#include "control/report_spool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include "support/control_error.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::Contains;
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
  const std::string first = spool.Put(Answer({"a1", "a2"})).name;
  const std::string second = spool.Put(Answer({"b1"})).name;
  EXPECT_LT(first, second);
  EXPECT_EQ(FinishSpool(spool, Recorder()), 3u);
  EXPECT_THAT(handed_, ElementsAre("a1", "a2", "b1"));
  EXPECT_THAT(spool.Entries(), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(SpoolHost()));
}

TEST_F(ReportSpoolTest, AnAnswerJustKeptGoesOnFromTheReportsReadAsItArrived) {
  ReportSpool spool(sandbox_.Files(), kSpool);
  const std::string answer = Answer({"r0", "r1"});
  SpoolEntry entry = spool.Put(answer);
  const std::vector<MailboxImport> reports = ReadMailboxAnswerBytes(answer).imports;
  entry.answer = "not read again";  // the reports come from what was read on arrival
  HandOnSpooled(spool, entry, reports, Recorder());
  EXPECT_THAT(handed_, ElementsAre("r0", "r1"));
  EXPECT_TRUE(entry.answer.empty()) << "the kept file is the answer's copy from then on";
  EXPECT_THAT(spool.Entries(), IsEmpty());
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
  entry.claim.Release();  // as the control that failed lets it go

  ReportSpool next_run(sandbox_.Files(), kSpool);
  {
    std::vector<SpoolEntry> left = next_run.Entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_THAT(left[0].done, ElementsAre(0u));
    EXPECT_EQ(left[0].failures, 1u);
  }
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
  {
    std::vector<SpoolEntry> entries = spool.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_THAT(entries[0].done, ElementsAre(0u));
  }
  EXPECT_FALSE(std::filesystem::exists(SpoolHost() / "0000000007.xml.0123456789abcdef.tmp"));
  EXPECT_FALSE(std::filesystem::exists(SpoolHost() / "0000000003.done"));
  EXPECT_EQ(spool.Put(Answer({"y"})).name, "0000000006");
  EXPECT_EQ(FinishSpool(spool, Recorder()), 2u);
  EXPECT_THAT(handed_, ElementsAre("x1", "y"));
}

TEST_F(ReportSpoolTest, AMarkOfNoReportDoesNotCountTowardsTheLast) {
  // A damaged marks file names report 9 of an answer of three: handing on the second report
  // leaves the third undone, and a failure on it keeps the answer for the next run.
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000004.xml", Answer({"x0", "x1", "x2"}));
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000004.done", "0\n9\n");
  ReportSpool spool(sandbox_.Files(), kSpool);
  std::vector<SpoolEntry> entries = spool.Entries();
  ASSERT_EQ(entries.size(), 1u);
  auto fail_at_x2 = [&](size_t index, const MailboxImport& report,
                        const std::function<void()>& mark_done) {
    if (index == 2) throw ControlError(75, "disk full", "test");
    Recorder()(index, report, mark_done);
  };
  EXPECT_THROW(HandOnSpooled(spool, entries[0], fail_at_x2), ControlError);
  entries[0].claim.Release();
  EXPECT_EQ(FinishSpool(spool, Recorder()), 1u);
  EXPECT_THAT(handed_, ElementsAre("x1", "x2"));
}

TEST_F(ReportSpoolTest, TwoControlsKeepingAnswersAtOnceEachKeepTheirOwn) {
  // Each control keeps its answers and looks at the spool (which sweeps abandoned temporary
  // files) between them, on its own thread.
  constexpr int kAnswers = 100;
  auto control = [&](const std::string& who) {
    ReportSpool spool(sandbox_.Files(), kSpool, "k");
    for (int i = 0; i < kAnswers; ++i) {
      spool.Put(Answer({(who + std::to_string(i)).c_str()}));
      spool.Entries();
    }
  };
  std::thread first(control, "a");
  std::thread second(control, "b");
  first.join();
  second.join();
  std::set<std::string> kept;
  for (SpoolEntry& entry : ReportSpool(sandbox_.Files(), kSpool, "k").Entries())
    kept.insert(entry.claim.Read().value_or(""));
  EXPECT_EQ(kept.size(), 2u * kAnswers);
  EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(SpoolHost()), {},
                          [](const auto& file) { return file.path().extension() == ".xml"; }),
            2 * kAnswers);
}

TEST_F(ReportSpoolTest, AnEntryIsHandedOnByOneControlAtATime) {
  ReportSpool first(sandbox_.Files(), kSpool, "k");
  ReportSpool second(sandbox_.Files(), kSpool, "k");
  first.Put(Answer({"r0", "r1"}));
  // While the first control hands the entry on (a dialog may be up), the second control's
  // download finds nothing of it to hand on.
  size_t second_handed = 99;
  EXPECT_EQ(FinishSpool(first,
                        [&](size_t index, const MailboxImport& report,
                            const std::function<void()>& mark_done) {
                          if (index == 0) second_handed = FinishSpool(second, Recorder());
                          Recorder()(index, report, mark_done);
                        }),
            2u);
  EXPECT_EQ(second_handed, 0u);
  EXPECT_THAT(handed_, ElementsAre("r0", "r1"));

  // A claim lasts as long as its holder keeps the entry; then the entry is the next one's.
  SpoolEntry kept = first.Put(Answer({"r2"}));
  EXPECT_THAT(second.Entries(), IsEmpty());
  kept.claim.Release();
  EXPECT_EQ(FinishSpool(second, Recorder()), 1u);
}

TEST_F(ReportSpoolTest, OnlyTheUserAndLosOfAnEntryHandItOn) {
  ReportSpool officer(sandbox_.Files(), kSpool, SpoolKey("DEMO", "1001", "officer", "point36"));
  ReportSpool other_user(sandbox_.Files(), kSpool, SpoolKey("DEMO", "1001", "other", "point36"));
  ReportSpool other_los(sandbox_.Files(), kSpool, SpoolKey("DEMO", "1001", "officer", "LOSX12"));
  // Kept before entries had keys: for whoever looks first.
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000001.xml", Answer({"old"}));
  officer.Put(Answer({"mine"}));
  EXPECT_EQ(FinishSpool(other_user, Recorder()), 1u);
  EXPECT_EQ(FinishSpool(other_los, Recorder()), 0u);
  ReportSpool officer_again(sandbox_.Files(), kSpool,
                            SpoolKey("demo", "1001", "OFFICER", "point36"));
  EXPECT_EQ(FinishSpool(officer_again, Recorder()), 1u);
  EXPECT_THAT(handed_, ElementsAre("old", "mine"));
}

TEST_F(ReportSpoolTest, AnEntryThatKeepsFailingIsSetAsideAndNamed) {
  // Not readable as XML (a disk fault, a hand edit): kept and named, never dropped.
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000004-k.xml", "<root><interfa");
  for (unsigned download = 1; download <= kSpoolFailuresBeforeSetAside; ++download) {
    SCOPED_TRACE(download);
    ReportSpool spool(sandbox_.Files(), kSpool, "k");
    try {
      FinishSpool(spool, Recorder());
      FAIL() << "expected a failure";
    } catch (const ControlError& error) {
      EXPECT_THAT(error.Description(),
                  ::testing::HasSubstr(kSpool + std::string("0000000004-k.xml")));
      const bool set_aside = download == kSpoolFailuresBeforeSetAside;
      EXPECT_EQ(error.Description().find(std::string(kSpool) + "failed\\0000000004-k.xml") !=
                    std::string::npos,
                set_aside);
      EXPECT_EQ(error.Description().find((SpoolHost() / "failed/0000000004-k.xml").string()) !=
                    std::string::npos,
                set_aside);
    }
  }
  EXPECT_EQ(sandbox_.Read("drive_c/Program Files/Tarnwick/spool/failed/0000000004-k.xml"),
            "<root><interfa");
  ReportSpool spool(sandbox_.Files(), kSpool, "k");
  EXPECT_THAT(spool.Entries(), IsEmpty());
  spool.Put(Answer({"next"}));
  EXPECT_EQ(FinishSpool(spool, Recorder()), 1u);
}

TEST_F(ReportSpoolTest, MarksLeftUnderANameTakenAgainAreNotTheNewAnswers) {
  // A crash while an answer was dropped left its marks; the next answer takes its number.
  sandbox_.Write("drive_c/Program Files/Tarnwick/spool/0000000001.done", "0\n1\n");
  ReportSpool spool(sandbox_.Files(), kSpool);
  spool.Put(Answer({"r0", "r1"})).claim.Release();
  std::vector<SpoolEntry> left = spool.Entries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "0000000001");
  EXPECT_THAT(left[0].done, IsEmpty());
}

// Reports handed on in runs: each readied as a file C:\out\<data>.txt and started by
// recording it; each start checks that its file and its mark were on disk first.
class ReportRunsTest : public ReportSpoolTest {
 protected:
  ReportReadying Readier(
      const std::function<void(size_t index, const std::function<void()>& settle)>& before = {}) {
    return [this, before](size_t index, const MailboxImport& report,
                          const std::function<void()>& settle) {
      if (before) before(index, settle);
      ReadiedReport readied;
      readied.files.push_back({"C:\\out\\" + report.data + ".txt", report.data});
      // Told with its file on the disk and before its mark: a kill between the two tells it
      // again with the next run rather than never.
      readied.written = [this, index, report] {
        EXPECT_EQ(sandbox_.Read("drive_c/out/" + report.data + ".txt"), report.data);
        EXPECT_FALSE(MarksOnDisk().contains(index)) << report.data;
        written_.push_back(report.data);
      };
      readied.start = [this, index, report] {
        EXPECT_EQ(sandbox_.Read("drive_c/out/" + report.data + ".txt"), report.data);
        // Marked, or the last of its answer and the answer dropped.
        EXPECT_TRUE(MarksOnDisk().contains(index) || AnswersOnDisk() == 0) << report.data;
        EXPECT_THAT(written_, Contains(report.data));
        Recorder()(index, report, {});
      };
      return readied;
    };
  }
  size_t AnswersOnDisk() const {
    size_t answers = 0;
    for (const auto& file : std::filesystem::directory_iterator(SpoolHost())) {
      answers += file.path().extension() == ".xml" ? 1 : 0;
    }
    return answers;
  }
  std::set<size_t> MarksOnDisk() const {
    std::set<size_t> marks;
    for (const auto& file : std::filesystem::directory_iterator(SpoolHost())) {
      if (file.path().extension() != ".done") continue;
      std::ifstream in(file.path());
      for (size_t index; in >> index;) marks.insert(index);
    }
    return marks;
  }
  // An answer kept and handed on in runs, the answer flushed with the first run.
  void KeepAndHandOn(std::initializer_list<const char*> data, const ReportReadying& ready) {
    ReportSpool spool(sandbox_.Files(), kSpool);
    DurableWrites writes(sandbox_.Files());
    SpoolEntry entry = spool.Put(Answer(data), &writes.Group());
    HandOnSpooledInRuns(spool, entry, nullptr, writes, ready);
  }
  void SetUp() override { std::filesystem::create_directories(sandbox_.DriveC() / "out"); }

  std::vector<std::string> written_;
};

TEST_F(ReportRunsTest, ARunIsWrittenThenMarkedThenStartedAndTheAnswerDropped) {
  KeepAndHandOn({"r0", "r1", "r2"}, Readier());
  EXPECT_THAT(written_, ElementsAre("r0", "r1", "r2"));
  EXPECT_THAT(handed_, ElementsAre("r0", "r1", "r2"));
  EXPECT_THAT(ReportSpool(sandbox_.Files(), kSpool).Entries(), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(SpoolHost()));
}

TEST_F(ReportRunsTest, TheReportsBeforeOneThatAsksThePersonAreHandedOnFirst) {
  std::vector<std::string> handed_when_asked;
  KeepAndHandOn({"r0", "r1", "r2"}, Readier([&](size_t index, const std::function<void()>& settle) {
                  if (index != 1) return;
                  settle();
                  handed_when_asked = handed_;
                }));
  EXPECT_THAT(handed_when_asked, ElementsAre("r0"));
  EXPECT_THAT(handed_, ElementsAre("r0", "r1", "r2"));
}

TEST_F(ReportRunsTest, AFailureHandsOnWhatCameBeforeItAndKeepsTheRest) {
  EXPECT_THROW(
      KeepAndHandOn({"r0", "r1", "r2"}, Readier([](size_t index, const std::function<void()>&) {
                      if (index == 1) throw ControlError(75, "disk full", "test");
                    })),
      ControlError);
  EXPECT_THAT(handed_, ElementsAre("r0"));
  ReportSpool next_run(sandbox_.Files(), kSpool);
  {
    std::vector<SpoolEntry> left = next_run.Entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_THAT(left[0].done, ElementsAre(0u));
    EXPECT_EQ(left[0].failures, 1u);
  }
  for (SpoolEntry& entry : next_run.Entries()) {
    DurableWrites writes(sandbox_.Files());
    HandOnSpooledInRuns(next_run, entry, nullptr, writes, Readier());
  }
  EXPECT_THAT(handed_, ElementsAre("r0", "r1", "r2"));
}

TEST_F(ReportRunsTest, AStartFailingAfterTheLastRunIsToldAndRepeatsNothing) {
  ReportReadying ready = Readier();
  EXPECT_THROW(
      KeepAndHandOn(
          {"r0", "r1"},
          [&](size_t index, const MailboxImport& report, const std::function<void()>& settle) {
            ReadiedReport readied = ready(index, report, settle);
            if (index == 0) {
              readied.start = [] { throw ControlError(75, "no import program", "test"); };
            }
            return readied;
          }),
      ControlError);
  EXPECT_THAT(handed_, ElementsAre("r1"));
  // Both were on disk and marked by the answer's dropping: no try is recorded, none repeated.
  EXPECT_TRUE(std::filesystem::is_empty(SpoolHost()));
  ReportSpool next_run(sandbox_.Files(), kSpool);
  EXPECT_EQ(FinishSpool(next_run, Recorder()), 0u);
}

TEST_F(ReportRunsTest, AProcessKilledInARunLosesNoReportAndRepeatsNone) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* name;
    size_t dies_readying;  // the report whose readying the process dies in (3: none)
    const char* dies_starting;
    std::vector<std::string> handed_by_then;
    std::vector<std::string> handed_in_the_end;
  };
  const Case cases[] = {
      // Written, not flushed nor marked: all handed on by the next run.
      {"in the run's readying", 2, "", {}, {"r0", "r1", "r2"}},
      // Marked: their files are on disk, and they are never handed on again.
      {"starting a marked report", 3, "r1", {"r0"}, {"r0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(sandbox_.DriveC());
    std::filesystem::create_directories(sandbox_.DriveC() / "out");
    std::filesystem::remove(sandbox_.Root() / "handed");
    EXPECT_EXIT(
        {
          ReportReadying ready = Readier([&](size_t index, const std::function<void()>&) {
            if (index == c.dies_readying) _exit(9);
          });
          KeepAndHandOn({"r0", "r1", "r2"}, [&](size_t index, const MailboxImport& report,
                                                const std::function<void()>& settle) {
            ReadiedReport readied = ready(index, report, settle);
            if (report.data == c.dies_starting) readied.start = [] { _exit(9); };
            return readied;
          });
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(HandedFile(), c.handed_by_then);

    ReportSpool spool(sandbox_.Files(), kSpool);
    for (SpoolEntry& entry : spool.Entries()) {
      DurableWrites writes(sandbox_.Files());
      HandOnSpooledInRuns(spool, entry, nullptr, writes, Readier());
    }
    EXPECT_EQ(HandedFile(), c.handed_in_the_end);
    EXPECT_THAT(spool.Entries(), IsEmpty());
  }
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
