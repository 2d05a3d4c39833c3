// Blocking and awaiting the stop signals.
#include "platform/stop_signals.h"

#include <pthread.h>

namespace tarnwick {

StopSignals::StopSignals() {
  sigemptyset(&stop_);
  sigaddset(&stop_, SIGINT);
  sigaddset(&stop_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_, &previous_);
}

StopSignals::~StopSignals() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void StopSignals::Wait() {
  int signal = 0;
  sigwait(&stop_, &signal);
}

}  // namespace tarnwick
