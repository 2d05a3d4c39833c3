// Program start: Windows command-line splitting, finding the program of a command line
// through the drive map, and real starts of small recording scripts.
#include "platform/process_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A program that writes each of its arguments on a line of `record` beside it, after the
// WINEPREFIX it saw.
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/record\"\n"
    "printf 'WINEPREFIX=%s\\n' \"$WINEPREFIX\" > \"$out\"\n"
    "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n";

// Writes the file into the sandbox and gives it read, write and execute for its owner alone, so it
// can be started as a program.
fs::path WriteProgram(const testing::Sandbox& sandbox, const fs::path& relative,
                      std::string_view bytes) {
  fs::path path = sandbox.Write(relative, bytes);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Gives a file's lines without their line breaks; a missing file gives an empty list, because the
// stream fails at once.
std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits for a started (not waited-for) process to end, without a clock.
void AwaitExit(int pid) {
  // A pidfd becomes readable when its process ends, so polling it with no timeout waits without
  // sleeping or reading a clock.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return;  // already reaped: it has ended
  pollfd entry{fd, POLLIN, 0};
  // poll is retried only when a signal interrupts it; any other error ends the wait at once.
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
  close(fd);
}

TEST(SplitCommandLineTest, FollowsWindowsRules) {
  struct Case {
    const char* line;
    std::vector<std::string> expected;
  };
  // Backslashes count only before a quote: in a\\\"b the three give one backslash and a literal
  // quote, while in c\\"d e" the two give one backslash and the quote opens a span, so the blank
  // stays inside. Inside a span a doubled quote gives one quote, an empty pair gives an empty
  // argument, and a trailing backslash is kept.
  const Case cases[] = {
      {R"(C:\a\import.exe C:\x\SMITH.txt C:\x\KAVRO.IMP /L /E)",
       {R"(C:\a\import.exe)", R"(C:\x\SMITH.txt)", R"(C:\x\KAVRO.IMP)", "/L", "/E"}},
      {R"("C:\Program Files\p.exe" "a b"  c)", {R"(C:\Program Files\p.exe)", "a b", "c"}},
      {R"(p a\\\"b c\\"d e" f\g)", {"p", R"(a\"b)", R"(c\d e)", R"(f\g)"}},
      {R"(p "say ""hi""" x)", {"p", R"(say "hi")", "x"}},
      {R"(C:\dir\"p" "" end\)", {R"(C:\dir\p)", "", R"(end\)"}},
      // Leading blanks end an empty program name; the arguments follow as ever.
      {" \"arg\"one argtwo", {"", "argone", "argtwo"}},
      {"\t p", {"", "p"}},
      {"  \t ", {""}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_THAT(SplitCommandLine(c.line), ElementsAreArray(c.expected));
  }
}

// Each argument is quoted and joined after a program name, and the line is split back again; the
// empty argument, the trailing backslash, the tab and the embedded quotes must each return
// unchanged and in their order.
TEST(QuoteCommandArgumentTest, EveryArgumentArrivesWhole) {
  const std::vector<std::string> arguments = {
      "plain", "C:\\Point Data\\BORROWER\\", "say \"hi\"", "a\\\"b", "", "tab\there", "/F:NEW.BRW"};
  std::string line = "p";
  for (const std::string& argument : arguments) line += " " + QuoteCommandArgument(argument);
  std::vector<std::string> expected = {"p"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_THAT(SplitCommandLine(line), ElementsAreArray(expected)) << line;
  // This argument has neither a blank nor a quote, and it comes back unquoted.
  EXPECT_EQ(QuoteCommandArgument("C:\\POINT\\import.exe"), "C:\\POINT\\import.exe");
}

class ProcessStartTest : public testing::SandboxTest {};

TEST_F(ProcessStartTest, UnquotedProgramWithBlanksIsFoundAsWindowsFindsIt) {
  sandbox_.Write("drive_c/Program Files/Tarnwick/prelink.sh", "#!/bin/sh\n");
  sandbox_.Write("drive_c/Program Files/Tarnwick/post.exe", "MZ");
  // The literal is split in two because E is a hex digit, and "\x7fELF" would read it as part of
  // the escape.
  sandbox_.Write("drive_c/Tools/run",
                 "\x7f"
                 "ELF");
  sandbox_.Write("drive_c/Tools/run me.exe", "MZ");
  struct Case {
    const char* line;
    fs::path program;  // under drive_c; empty: not found
    std::vector<std::string> arguments;
    ProgramKind kind;
  };
  // The lowercase POST line finds post.exe, so names match without regard to case and a name
  // without an extension can find its .exe. Without quotes, "C:\Tools\run" already names a file,
  // so "me now" become arguments even though run me.exe exists. Quotes pick the longer name, and a
  // quoted later argument is never joined to the program.
  const Case cases[] = {
      {R"(C:\Program Files\Tarnwick\prelink.sh /a "b c")",
       "Program Files/Tarnwick/prelink.sh",
       {"/a", "b c"},
       ProgramKind::kNative},
      {R"(c:\program files\tarnwick\POST /x)",
       "Program Files/Tarnwick/post.exe",
       {"/x"},
       ProgramKind::kWindows},
      // The shorter text that names a file wins, as on Windows.
      {R"(C:\Tools\run me now)", "Tools/run", {"me", "now"}, ProgramKind::kNative},
      {R"("C:\Tools\run me" now)", "Tools/run me.exe", {"now"}, ProgramKind::kWindows},
      {R"(C:\Program Files\Tarnwick\missing.exe /x)", "", {}, ProgramKind::kNative},
      {R"("C:\Tools\run" "C:\Tools\run me.exe")",
       "Tools/run",
       {R"(C:\Tools\run me.exe)"},
       ProgramKind::kNative},
      {"", "", {}, ProgramKind::kNative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<ResolvedCommand> resolved = ResolveCommandLine(sandbox_.Files(), c.line);
    if (c.program.empty()) {
      EXPECT_FALSE(resolved);
      continue;
    }
    ASSERT_TRUE(resolved);
    // canonical compares the files themselves, whatever symlinks or dot segments either path
    // holds.
    EXPECT_EQ(fs::canonical(resolved->program), fs::canonical(sandbox_.DriveC() / c.program));
    EXPECT_THAT(resolved->arguments, ElementsAreArray(c.arguments));
    EXPECT_EQ(resolved->kind, c.kind);
  }
}

// The recorder's first line holds WINEPREFIX; it is empty here because a native program is started
// without one. Next comes the Unix path of the script as its own name, then the line's arguments
// with their quotes removed.
TEST_F(ProcessStartTest, NativeProgramRunsWithTheArgumentsOfItsLine) {
  const fs::path program = WriteProgram(sandbox_, "drive_c/Program Files/T/rec.sh", kRecorder);
  PosixProgramStarter starter{sandbox_.Files(), sandbox_.Reaper()};
  ProgramRun run = starter.StartAndWait(R"(C:\Program Files\T\rec.sh C:\x\a.txt "two words")",
                                        kProgramWaitLimit, {});
  ASSERT_EQ(run.outcome, ProgramRun::Outcome::kExited) << run.error;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(Lines(program.parent_path() / "record"),
              ElementsAre("WINEPREFIX=", program.string(), R"(C:\x\a.txt)", "two words"));

  // Started without waiting: the start returns, the program still runs to its end.
  fs::remove(program.parent_path() / "record");
  run = starter.Start(R"(C:\Program Files\T\rec.sh /L /E)");
  ASSERT_EQ(run.outcome, ProgramRun::Outcome::kStarted) << run.error;
  // Start returns with the pid and does not wait, so the record file is read only after the
  // program has ended.
  AwaitExit(run.pid);
  EXPECT_THAT(Lines(program.parent_path() / "record"),
              ElementsAre("WINEPREFIX=", program.string(), "/L", "/E"));
}

// The same .exe line is first refused because no wine setup is given, and the refusal names the
// --wine-prefix option. With a setup, the wine program (here the recorder) runs with the prefix in
// WINEPREFIX. It gets the Unix path of the .exe as its first argument and the line's arguments,
// still in Windows form, after it.
TEST_F(ProcessStartTest, WindowsProgramRunsThroughWineOnlyWhenWineIsSetUp) {
  const fs::path wine = WriteProgram(sandbox_, "bin/wine", kRecorder);
  const fs::path program = sandbox_.Write("drive_c/POINT/import.exe", "MZ\x90");
  const std::string line = R"(C:\POINT\import.exe C:\x\SMITH.txt /L /E)";

  ProgramRun refused = PosixProgramStarter(sandbox_.Files(), sandbox_.Reaper())
                           .StartAndWait(line, kProgramWaitLimit, {});
  EXPECT_EQ(refused.outcome, ProgramRun::Outcome::kCannotStart);
  EXPECT_THAT(refused.error, ::testing::HasSubstr("--wine-prefix"));

  PosixProgramStarter starter(sandbox_.Files(), sandbox_.Reaper(),
                              WineSetup{sandbox_.Root() / "prefix", wine.string()});
  ProgramRun run = starter.StartAndWait(line, kProgramWaitLimit, {});
  ASSERT_EQ(run.outcome, ProgramRun::Outcome::kExited) << run.error;
  EXPECT_THAT(Lines(wine.parent_path() / "record"),
              ElementsAre("WINEPREFIX=" + (sandbox_.Root() / "prefix").string(), wine.string(),
                          program.string(), R"(C:\x\SMITH.txt)", "/L", "/E"));
}

TEST_F(ProcessStartTest, FailedStartsSayWhy) {
  // Written with Write alone, not through WriteProgram, so it is not given the owner execute bit
  // here.
  sandbox_.Write("drive_c/T/not_executable.sh", "#!/bin/sh\n");
  PosixProgramStarter starter{sandbox_.Files(), sandbox_.Reaper()};
  // A missing program, a file not made executable and an empty line must each fail to start with
  // some reason given.
  for (const char* line : {R"(C:\T\missing.exe /x)", R"(C:\T\not_executable.sh)", ""}) {
    SCOPED_TRACE(line);
    ProgramRun run = starter.Start(line);
    EXPECT_EQ(run.outcome, ProgramRun::Outcome::kCannotStart);
    EXPECT_FALSE(run.error.empty());
  }
}

// The script's read blocks in opening the fifo until something opens it for writing, which this
// test never does, so each started script stays blocked until killed at the end.
TEST_F(ProcessStartTest, WaitEndsAtItsBoundOrWhenCalledOff) {
  // Blocks until the test writes to its fifo.
  const fs::path fifo = sandbox_.Root() / "release";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteProgram(sandbox_, "drive_c/T/block.sh", "#!/bin/sh\nread x < \"$1\"\n");
  const std::string line = std::string(R"(C:\T\block.sh )") + fifo.string();
  PosixProgramStarter starter{sandbox_.Files(), sandbox_.Reaper()};

  // A one-millisecond bound ends long before the blocked script could, so the wait reports
  // kTimedOut while the pid is still kept in the run.
  ProgramRun timed_out = starter.StartAndWait(line, std::chrono::milliseconds(1), {});
  EXPECT_EQ(timed_out.outcome, ProgramRun::Outcome::kTimedOut);

  std::stop_source stop;
  // The stop may be requested before or during the wait; either way StartAndWait must report
  // kStopped.
  std::jthread closer([&] { stop.request_stop(); });
  ProgramRun stopped = starter.StartAndWait(line, kProgramWaitLimit, stop.get_token());
  EXPECT_EQ(stopped.outcome, ProgramRun::Outcome::kStopped);

  // Both scripts are sent SIGTERM and waited for, so no blocked script outlives the test.
  for (int pid : {timed_out.pid, stopped.pid}) {
    kill(pid, SIGTERM);
    AwaitExit(pid);
  }
}

// One reaper waits for every program the starters give it, waited for or not, and its thread
// ends once none runs; a child of the process it was not given is left to its own waiter.
TEST_F(ProcessStartTest, OneReaperWaitsForItsProgramsOnlyAndStopsWhenNoneRuns) {
  // A new reaper reports no running thread before it has been given any program.
  ChildReaper reaper;
  EXPECT_FALSE(reaper.Running());
  WriteProgram(sandbox_, "drive_c/T/exit3.sh", "#!/bin/sh\nexit 3\n");
  // This child is forked here, not through a starter; it exits with 7 and must still be there for
  // the waitpid at the end.
  const pid_t own = fork();
  if (own == 0) _exit(7);
  ASSERT_GT(own, 0);

  PosixProgramStarter starter(sandbox_.Files(), reaper);
  const ProgramRun started = starter.Start(R"(C:\T\exit3.sh)");
  ASSERT_EQ(started.outcome, ProgramRun::Outcome::kStarted) << started.error;
  const ProgramRun waited = starter.StartAndWait(R"(C:\T\exit3.sh)", kProgramWaitLimit, {});
  ASSERT_EQ(waited.outcome, ProgramRun::Outcome::kExited) << waited.error;
  EXPECT_EQ(waited.exit_code, 3);

  // After WaitUntilIdle both pids are gone: kill with signal 0 still succeeds on a zombie, so -1
  // means each was collected.
  reaper.WaitUntilIdle();
  EXPECT_FALSE(reaper.Running());
  // Both programs have been waited for: no zombie is left of either.
  for (pid_t pid : {started.pid, waited.pid}) EXPECT_EQ(kill(pid, 0), -1) << pid;
  // The end of the program started without waiting is told once, to whoever asks after it.
  EXPECT_EQ(starter.TakeExit(started.pid), 3);
  EXPECT_EQ(starter.TakeExit(started.pid), std::nullopt);
  EXPECT_EQ(starter.TakeExit(waited.pid), std::nullopt) << "told when it was waited for";
  int status = 0;
  ASSERT_EQ(waitpid(own, &status, 0), own);
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
}  // namespace tarnwick
