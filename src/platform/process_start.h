// Starting programs from Windows command lines: the line is split with Windows' rules, the
// program is found through the drive map (an unquoted path with blanks as Windows' own
// process start finds it), and a native program runs directly while a Windows program runs
// through wine. ProgramStarter is the port the core starts programs through.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_reaper.h"
#include "platform/host_fs.h"

namespace tarnwick {

// The arguments of a command line as a Windows program's start-up code splits it: blanks
// and tabs separate arguments; quotes group; 2n backslashes before a quote give n
// backslashes and the quote groups, 2n+1 give n backslashes and a literal quote; "" inside
// a quoted run is a literal quote; other backslashes are literal. The first argument (the
// program) ends at the closing quote or the first blank and knows no backslash escapes; it
// is always there, empty when the line is empty or starts with a blank.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// An argument as a command line must carry it to arrive whole: as it is when it holds no
// blank, tab or quote, else quoted with Windows' rules (backslashes before a quote and at
// the end doubled, quotes escaped).
std::string QuoteCommandArgument(std::string_view argument);

// The kind of program a file holds.
enum class ProgramKind {
  kNative,   // an ELF executable or a script starting with "#!"
  kWindows,  // anything else: a Windows program, run through wine
};

// A command line resolved against the drive map.
struct ResolvedCommand {
  std::filesystem::path program;  // host path of the program file
  std::string windows_program;    // the program as the command line named it
  std::vector<std::string> arguments;
  ProgramKind kind = ProgramKind::kNative;
};

// Finds the program of a command line. A quoted program is taken as it is; an unquoted one
// is tried up to each blank in turn and then whole, each as given and with ".exe" added, and
// the first that names an existing file is the program; the rest are its arguments. nullopt
// when none names a file.
std::optional<ResolvedCommand> ResolveCommandLine(const HostFiles& files,
                                                  std::string_view command_line);

// How a program start ended.
struct ProgramRun {
  enum class Outcome {
    kStarted,      // started, not waited for
    kExited,       // started and ended within the bound
    kTimedOut,     // still running when the bound passed (left running)
    kStopped,      // the wait was called off (left running)
    kCannotStart,  // no such program, no way to run it, or the start failed
  };
  Outcome outcome = Outcome::kCannotStart;
  int pid = 0;
  int exit_code = -1;  // kExited: the program's exit status (128 + signal when killed)
  std::string error;   // kCannotStart: what went wrong, for the person
  bool Started() const { return outcome != Outcome::kCannotStart; }
};

// The default bound on waiting for a program to end.
inline constexpr std::chrono::minutes kProgramWaitLimit{10};

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the command line and returns at once.
  virtual ProgramRun Start(const std::string& command_line) = 0;
  // Starts the command line and waits until it ends, `limit` passes, or `stop` is requested.
  virtual ProgramRun StartAndWait(const std::string& command_line, std::chrono::milliseconds limit,
                                  std::stop_token stop) = 0;
  // Whether a program this starter started (its ProgramRun's pid) has not ended yet.
  virtual bool Running(int pid) {
    (void)pid;
    return false;
  }
  // The exit status of a program started with Start (its ProgramRun's pid) once it has ended,
  // told once; nullopt while it runs, once told, or when the starter cannot know.
  virtual std::optional<int> TakeExit(int pid) {
    (void)pid;
    return std::nullopt;
  }
};

// Where Windows programs run: wine with the given prefix. An empty prefix means no wine is
// configured and Windows programs cannot start.
struct WineSetup {
  std::filesystem::path prefix;
  std::string wine_program = "wine";
};

// Starts real processes. Started programs get default signal dispositions and an empty
// signal mask; the reaper waits for every one of them, waited for or not.
class PosixProgramStarter : public ProgramStarter {
 public:
  // Programs are found through `files` and reaped by `reaper`.
  PosixProgramStarter(const HostFiles& files, ChildReaper& reaper, WineSetup wine = {})
      : files_(files), reaper_(reaper), wine_(std::move(wine)) {}
  ProgramRun Start(const std::string& command_line) override;
  ProgramRun StartAndWait(const std::string& command_line, std::chrono::milliseconds limit,
                          std::stop_token stop) override;
  bool Running(int pid) override;
  std::optional<int> TakeExit(int pid) override;

 private:
  ProgramRun Spawn(const std::string& command_line);
  const HostFiles& files_;
  ChildReaper& reaper_;
  WineSetup wine_;
  // The ends of the programs started without waiting, until each is told.
  std::mutex ends_mutex_;
  std::map<int, std::shared_ptr<ChildEnd>> ends_;
};

}  // namespace tarnwick
