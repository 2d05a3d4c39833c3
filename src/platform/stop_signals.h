// SIGINT and SIGTERM for a command that serves until it is stopped. Made before any server
// thread exists, so every thread inherits the block and only Wait takes the signal.
#pragma once

#include <signal.h>

namespace tarnwick {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Returns when SIGINT or SIGTERM arrives.
  void Wait();

 private:
  sigset_t stop_;
  sigset_t previous_;
};

}  // namespace tarnwick
