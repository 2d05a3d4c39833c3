// A ProgramStarter for tests: records every command line and starts nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/process_start.h"

namespace tarnwick::testing {

class RecordingProgramStarter : public ProgramStarter {
 public:
  // Whether starts succeed (true by default).
  void SetStartable(bool startable) { startable_ = startable; }
  const std::vector<std::string>& Starts() const { return starts_; }

  ProgramRun Start(const std::string& command_line) override {
    starts_.push_back(command_line);
    return Run(ProgramRun::Outcome::kStarted);
  }
  ProgramRun StartAndWait(const std::string& command_line, std::chrono::milliseconds,
                          std::stop_token) override {
    starts_.push_back(command_line);
    return Run(ProgramRun::Outcome::kExited);
  }

 private:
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

  bool startable_ = true;
  std::vector<std::string> starts_;
};

}  // namespace tarnwick::testing
