// Blocking and awaiting the stop signals.
#include "platform/stop_signals.h"

#include <unistd.h>

#include <cstring>

#include "platform/thread_name.h"

namespace tarnwick {

StopSignals::StopSignals() {
  sigemptyset(&stop_);
  sigaddset(&stop_, SIGINT);
  sigaddset(&stop_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_, &previous_);
}

StopSignals::~StopSignals() {
  if (watcher_.joinable()) {
    // The watcher takes this signal as its cue to end, not to exit.
    done_ = true;
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void StopSignals::Wait() {
  int signal = 0;
  sigwait(&stop_, &signal);
}

void StopSignals::ExitOnNext(int code, const char* message) {
  if (watcher_.joinable()) return;
  watcher_ = std::thread([this, code, message] {
    NameThisThread("stop-signals");
    int signal = 0;
    sigwait(&stop_, &signal);
    if (done_) return;
    if (message) {
      (void)!write(STDERR_FILENO, message, std::strlen(message));
      (void)!write(STDERR_FILENO, "\n", 1);
    }
    _exit(code);
  });
}

}  // namespace tarnwick
