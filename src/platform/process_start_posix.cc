// Program start on Linux: posix_spawn with default signals, the agent's reaper for every
// program started, and a bounded wait that can be called off.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/file_trust.h"
#include "platform/process_start.h"

extern char** environ;

namespace tarnwick {
namespace {

// Past this many, the ended programs nobody asked after are forgotten.
constexpr size_t kKeptEnds = 32;

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ProgramRun PosixProgramStarter::Spawn(const std::string& command_line) {
  ProgramRun run;
  std::optional<ResolvedCommand> command = ResolveCommandLine(files_, command_line);
  if (!command) {
    run.error = "no program was found for the command line \"" + command_line +
                "\": check that the program is installed at that path";
    return run;
  }
  // A program another user can change or replace would run as this user.
  if (auto why = OtherUserControl(command->program)) {
    run.error = OtherUserControlMessage(command->windows_program, "run", *why);
    return run;
  }
  std::vector<std::string> argv;
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "WINEPREFIX=", 11) != 0) env.emplace_back(*entry);
  }
  if (command->kind == ProgramKind::kWindows) {
    if (wine_.prefix.empty()) {
      run.error = command->windows_program +
                  " is a Windows program and no Wine is set up to run it: start the agent "
                  "with --wine-prefix naming the Wine prefix it is installed in";
      return run;
    }
    argv.push_back(wine_.wine_program);
    env.push_back("WINEPREFIX=" + wine_.prefix.string());
  }
  argv.push_back(command->program.string());
  argv.insert(argv.end(), command->arguments.begin(), command->arguments.end());

  std::vector<char*> argv_c;
  for (std::string& arg : argv) argv_c.push_back(arg.data());
  argv_c.push_back(nullptr);
  std::vector<char*> env_c;
  for (std::string& entry : env) env_c.push_back(entry.data());
  env_c.push_back(nullptr);

  // The program starts with every signal at its default and none blocked, in a process
  // group of its own, reading nothing from the agent's input.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = 0;
  const int failed =
      command->kind == ProgramKind::kWindows
          ? posix_spawnp(&pid, argv_c[0], &actions, &attr, argv_c.data(), env_c.data())
          : posix_spawn(&pid, argv_c[0], &actions, &attr, argv_c.data(), env_c.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (failed != 0) {
    run.error = argv[0] + " could not be started (" + std::strerror(failed) +
                "): check that it exists and may be run";
    return run;
  }
  run.outcome = ProgramRun::Outcome::kStarted;
  run.pid = pid;
  return run;
}

bool PosixProgramStarter::Running(int pid) {
  // Every child is reaped as it ends, so an ended one is no process at all any more.
  return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

ProgramRun PosixProgramStarter::Start(const std::string& command_line) {
  ProgramRun run = Spawn(command_line);
  if (!run.Started()) return run;
  std::shared_ptr<ChildEnd> end = reaper_.Watch(run.pid);
  std::lock_guard lock(ends_mutex_);
  // Programs nobody asks after (a viewer, a report opened) are forgotten once they end, so
  // the list holds at most the programs still running and a few ended ones.
  if (ends_.size() >= kKeptEnds) {
    std::erase_if(ends_, [](const auto& entry) {
      std::lock_guard child(entry.second->mutex);
      return entry.second->ended;
    });
  }
  ends_[run.pid] = std::move(end);
  return run;
}

std::optional<int> PosixProgramStarter::TakeExit(int pid) {
  std::lock_guard lock(ends_mutex_);
  const auto found = ends_.find(pid);
  if (found == ends_.end()) return std::nullopt;
  std::optional<int> code;
  {
    std::lock_guard child(found->second->mutex);
    if (!found->second->ended) return std::nullopt;
    code = ExitCodeOf(found->second->status);
  }
  ends_.erase(found);
  return code;
}

ProgramRun PosixProgramStarter::StartAndWait(const std::string& command_line,
                                             std::chrono::milliseconds limit,
                                             std::stop_token stop) {
  ProgramRun run = Spawn(command_line);
  if (!run.Started()) return run;
  std::shared_ptr<ChildEnd> child = reaper_.Watch(run.pid);
  std::unique_lock lock(child->mutex);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  child->changed.wait_until(lock, stop, deadline, [&] { return child->ended; });
  if (child->ended) {
    run.outcome = ProgramRun::Outcome::kExited;
    run.exit_code = ExitCodeOf(child->status);
  } else {
    run.outcome =
        stop.stop_requested() ? ProgramRun::Outcome::kStopped : ProgramRun::Outcome::kTimedOut;
  }
  return run;
}

}  // namespace tarnwick
