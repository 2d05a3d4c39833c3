// The stop signals: a second SIGINT or SIGTERM ends a process whose orderly stop is stuck,
// and once the stop is over nothing is left waiting for one.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace tarnwick {
namespace {

TEST(StopSignalsDeathTest, ASecondSignalEndsAStuckStopAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int second : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          StopSignals signals;
          kill(getpid(), SIGTERM);
          signals.Wait();
          signals.ExitOnNext(130, "Stopped at once.");
          kill(getpid(), second);
          // The orderly stop never ends: only the second signal can end the process.
          for (;;) pause();
        },
        ::testing::ExitedWithCode(130), "Stopped at once.")
        << "second signal " << second;
  }
}

TEST(StopSignalsDeathTest, AStopThatEndedLeavesNothingWaitingForASignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          StopSignals signals;
          kill(getpid(), SIGINT);
          signals.Wait();
          signals.ExitOnNext(130, "Stopped at once.");
        }
        // The signals are back to what they were: the watcher is gone, and SIGTERM is no
        // longer blocked.
        sigset_t blocked;
        pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
        std::exit(sigismember(&blocked, SIGTERM) ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarnwick
