// The prelink and postlink programs: when they start, the command line they get (the
// install folder holds a blank and nothing is quoted), and what the person is told when one
// cannot start or does not end.
#include "los/link_programs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/sandbox.h"
#include "testing/test_host.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Writes "started" and each argument on a line of "record" in the folder it lives in.
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/record\"\n"
    "echo started > \"$out\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n";

// The install folder has a blank in "Program Files" and ends in a backslash. The relative commands
// below are found under it: Record() reads the record file from this folder's link subfolder.
constexpr const char* kInstallDir = "C:\\Program Files\\Tarnwick\\";

class LinkProgramsTest : public testing::SandboxTest {
 protected:
  // Every test starts from the same layout. The recorder script is at link/run.sh under the
  // install folder, the scan folder exists and is empty, and both commands point at the script.
  LinkProgramsTest() {
    const fs::path program =
        sandbox_.Write("drive_c/Program Files/Tarnwick/link/run.sh", kRecorder);
    // Without execute permission the real starter could not run the script, and every test using
    // Ports() would see a failed start instead of a record.
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(sandbox_.DriveC() / "scan");
    link_.ScanPath = "C:\\scan";
    link_.ScanFile = "*.txt";
    // "pre one" reaches the script as two arguments: the first test expects the record "started",
    // "pre", "one".
    link_.PrelinkCommand = "link\\run.sh pre one";
    link_.PostlinkCommand = "link\\run.sh post";
  }

  // The ports run each command line through the real starter with kProgramWaitLimit and collect
  // every text shown to the person in described_, in order.
  LinkProgramPorts Ports() {
    return LinkProgramPorts{sandbox_.Files(),
                            [this](const std::string& line) {
                              return starter_.StartAndWait(line, kProgramWaitLimit, {});
                            },
                            [this](const std::string& text) { described_.push_back(text); }};
  }
  // If the script never ran, the record file does not exist: the stream fails, the loop never runs
  // and the result is empty. ElementsAre() checks for that case.
  std::vector<std::string> Record() const {
    std::vector<std::string> lines;
    std::ifstream in(sandbox_.DriveC() / "Program Files/Tarnwick/link/record");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // sandbox_ belongs to the base class, so it is built before this member uses its files and
  // reaper.
  PosixProgramStarter starter_{sandbox_.Files(), sandbox_.Reaper()};
  LosLinkSettings link_;
  std::vector<std::string> described_;
  // State kept across calls to RunPrelink about a prelink still at work. Tests that reuse it rely
  // on one call seeing what an earlier call left.
  PrelinkLeftRunning left_;
};

TEST_F(LinkProgramsTest, PrelinkRunsWhenItsTriggerFileIsThere) {
  // The scan folder is still empty, so nothing triggers: no run, no record and no label shown.
  EXPECT_FALSE(RunPrelink(Ports(), link_, kInstallDir, left_).ran);
  EXPECT_THAT(Record(), ElementsAre());
  EXPECT_THAT(described_, ElementsAre());

  // The upper-case name still matches the "*.txt" pattern, so case does not count in the match.
  sandbox_.Write("drive_c/scan/ORDER.TXT", "x");
  EXPECT_TRUE(RunPrelink(Ports(), link_, kInstallDir, left_).ran);
  EXPECT_THAT(Record(), ElementsAre("started", "pre", "one"));
  // The label is set before the program runs and cleared with "" afterwards.
  EXPECT_THAT(described_, ElementsAre("Running Prelink...", ""));

  // No program configured: nothing starts and the description stays.
  fs::remove(sandbox_.DriveC() / "Program Files/Tarnwick/link/record");
  // The order file is still present, yet with no command nothing starts and nothing more is shown,
  // so described_ keeps its two entries.
  link_.PrelinkCommand.clear();
  EXPECT_FALSE(RunPrelink(Ports(), link_, kInstallDir, left_).ran);
  EXPECT_THAT(Record(), ElementsAre());
  EXPECT_EQ(described_.size(), 2u);
}

TEST_F(LinkProgramsTest, WithoutAScanFileAnyFileInTheScanFolderTriggers) {
  link_.ScanFile.clear();
  // With an empty pattern any file triggers, but a subfolder alone does not.
  fs::create_directories(sandbox_.DriveC() / "scan" / "sub");  // a folder is no order file
  EXPECT_FALSE(RunPrelink(Ports(), link_, kInstallDir, left_).ran);
  EXPECT_THAT(Record(), ElementsAre());
  sandbox_.Write("drive_c/scan/ORDER.DAT", "x");
  EXPECT_TRUE(RunPrelink(Ports(), link_, kInstallDir, left_).ran);
  EXPECT_THAT(Record(), ElementsAre("started", "pre", "one"));
}

// A prelink that outlives its wait is left at work on the order file: while it runs no tick
// starts another, the label is cleared and the time-out is told once.
TEST_F(LinkProgramsTest, APrelinkLeftRunningIsTheOnlyOneAndItsTimeOutIsToldOnce) {
  sandbox_.Write("drive_c/scan/ORDER.TXT", "x");
  int starts = 0;
  bool running = true;
  // The fake starter always reports a time-out for pid 4242. The two extra ports pass the wait
  // limit and a check that answers whether that pid is still alive, controlled by `running`.
  LinkProgramPorts ports{sandbox_.Files(),
                         [&](const std::string&) {
                           ++starts;
                           ProgramRun run;
                           run.outcome = ProgramRun::Outcome::kTimedOut;
                           run.pid = 4242;
                           return run;
                         },
                         [this](const std::string& text) { described_.push_back(text); },
                         kProgramWaitLimit, [&](int pid) { return pid == 4242 && running; }};
  const LinkProgramRun first = RunPrelink(ports, link_, kInstallDir, left_);
  EXPECT_FALSE(first.ran);
  // The failure text names the wait that ran out, and the label is still cleared with "".
  EXPECT_THAT(first.failure.value_or(""), ::testing::HasSubstr("has not ended after 10 minutes"));
  EXPECT_THAT(described_, ElementsAre("Running Prelink...", ""));
  // Three later ticks find the first prelink alive. None of them starts another one or reports a
  // failure, so the time-out is told only once.
  for (int tick = 0; tick < 3; ++tick) {
    const LinkProgramRun later = RunPrelink(ports, link_, kInstallDir, left_);
    EXPECT_FALSE(later.ran);
    EXPECT_EQ(later.failure, std::nullopt);
  }
  EXPECT_EQ(starts, 1);

  // Once it has ended, the file still there starts the next one.
  running = false;
  EXPECT_THAT(RunPrelink(ports, link_, kInstallDir, left_).failure.value_or(""),
              ::testing::HasSubstr("has not ended"));
  EXPECT_EQ(starts, 2);
}

TEST_F(LinkProgramsTest, PostlinkRunsOnceConfigured) {
  // Postlink needs no trigger file: a configured command is enough, and running it reports no
  // failure.
  const LinkProgramRun run = RunPostlink(Ports(), link_, kInstallDir);
  EXPECT_TRUE(run.ran);
  EXPECT_EQ(run.failure, std::nullopt);
  EXPECT_THAT(Record(), ElementsAre("started", "post"));
  link_.PostlinkCommand.clear();
  EXPECT_FALSE(RunPostlink(Ports(), link_, kInstallDir).ran);
}

TEST_F(LinkProgramsTest, FailuresAreToldAndNothingElseStops) {
  struct Case {
    ProgramRun::Outcome outcome;
    const char* told;  // "" when nothing is told
  };
  // Each outcome is paired with the text expected in the failure. A failed start reports the
  // command as configured, "Error 53" and the starter's own error text. A stopped program is
  // neither a run nor a failure.
  const Case cases[] = {
      {ProgramRun::Outcome::kCannotStart,
       "Error Starting Postlink: Path='link\\run.sh post'\n"
       "Error 53: no such program"},
      {ProgramRun::Outcome::kTimedOut, "has not ended after 10 minutes"},
      {ProgramRun::Outcome::kStopped, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    // Only three ports are given here: the files, a starter that returns the case's outcome, and a
    // describer. The wait limit and liveness check are left out.
    LinkProgramPorts ports{sandbox_.Files(),
                           [&](const std::string&) {
                             ProgramRun run;
                             run.outcome = c.outcome;
                             run.error = "no such program";
                             return run;
                           },
                           [](const std::string&) {}};
    const LinkProgramRun run = RunPostlink(ports, link_, kInstallDir);
    EXPECT_FALSE(run.ran);
    // told is never null, so dereferencing it checks whether the text is non-empty.
    if (*c.told) {
      EXPECT_THAT(run.failure.value_or(""), ::testing::HasSubstr(c.told));
    } else {
      EXPECT_EQ(run.failure, std::nullopt);
    }
  }
}

TEST_F(LinkProgramsTest, MissingProgramIsNamedByItsPath) {
  // The real starter cannot start a file that is not there. The failure names the command exactly
  // as configured, with the Windows separator kept.
  link_.PostlinkCommand = "link\\missing.exe";
  const LinkProgramRun run = RunPostlink(Ports(), link_, kInstallDir);
  EXPECT_FALSE(run.ran);
  EXPECT_THAT(run.failure.value_or(""),
              ::testing::HasSubstr("Error Starting Postlink: Path='link\\missing.exe'"));
}

}  // namespace
}  // namespace tarnwick
