// SIGINT and SIGTERM for a command that serves until it is stopped. Made before any server
// thread exists, so every thread inherits the block and only Wait takes the signal.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace tarnwick {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Returns when SIGINT or SIGTERM arrives.
  void Wait();
  // From now until this object goes, another SIGINT or SIGTERM ends the process at once with
  // `code`, after `message` on standard error: a person who asks twice does not wait for an
  // orderly stop. What was saved stays saved.
  void ExitOnNext(int code, const char* message);

 private:
  sigset_t stop_;
  sigset_t previous_;
  std::thread watcher_;
  std::atomic<bool> done_{false};
};

}  // namespace tarnwick
