// A ProgramStarter for tests: records every command line and starts nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_start.h"

namespace tarnwick::testing {

// Keeps every command line it is given in starts_, whether or not starts are allowed, and hands
// back exit codes only after End has set them for a pid.
class RecordingProgramStarter : public ProgramStarter {
 public:
  // Whether starts succeed (true by default).
  void SetStartable(bool startable) { startable_ = startable; }
  const std::vector<std::string>& Starts() const { return starts_; }

  // The line is recorded before startable_ is checked, so refused starts still show in Starts().
  // The pid counts up from kFirstPid by start index: the first start gets 4000 and the third gets
  // 4002, the same value PidOf(2) returns.
  ProgramRun Start(const std::string& command_line) override {
    starts_.push_back(command_line);
    ProgramRun run = Run(ProgramRun::Outcome::kStarted);
    if (run.Started()) run.pid = static_cast<int>(kFirstPid + starts_.size() - 1);
    return run;
  }
  // The pid Start gave the n-th start (from 0), and that program's end.
  static int PidOf(size_t start) { return static_cast<int>(kFirstPid + start); }
  void End(int pid, int exit_code) { ends_[pid] = exit_code; }
  // Each code set by End is returned once and then removed. A second call for the same pid, or a
  // pid that End never named, gives nullopt.
  std::optional<int> TakeExit(int pid) override {
    const auto found = ends_.find(pid);
    if (found == ends_.end()) return std::nullopt;
    const int code = found->second;
    ends_.erase(found);
    return code;
  }
  // The timeout and stop token are ignored. The run is reported as exited with code 0 when
  // startable, and no pid is set.
  ProgramRun StartAndWait(const std::string& command_line, std::chrono::milliseconds,
                          std::stop_token) override {
    starts_.push_back(command_line);
    return Run(ProgramRun::Outcome::kExited);
  }

 private:
  // When starts are refused, the outcome keeps ProgramRun's default and only error is filled in.
  // Exit code 0 is set only on success.
  ProgramRun Run(ProgramRun::Outcome outcome) const {
    ProgramRun run;
    if (startable_) {
      run.outcome = outcome;
      run.exit_code = 0;
    } else {
      run.error = "not startable in this test";
    }
    return run;
  }

  static constexpr size_t kFirstPid = 4000;
  bool startable_ = true;
  std::vector<std::string> starts_;
  std::map<int, int> ends_;
};

}  // namespace tarnwick::testing
