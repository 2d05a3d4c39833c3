// Work off the loop's thread: the loop runs its tasks meanwhile, and a loop that quits asks
// the work to stop and still waits for it.
#include "ui/off_loop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <string>

#include "ui/loop_clock.h"

namespace tarnwick {
namespace {

TEST(RunOffLoopTest, TheLoopGoesOnWhileTheWorkRuns) {
  SteadyLoopClock clock;
  EventLoop loop(clock);
  std::promise<int> from_loop;
  const int result = RunOffLoop(&loop, [&](std::stop_token) {
    // Only a task that the loop runs meanwhile lets the work end.
    loop.Post([&] { from_loop.set_value(41); });
    return from_loop.get_future().get() + 1;
  });
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(loop.Quitting());
}

TEST(RunOffLoopTest, AQuittingLoopStopsTheWorkAndWaitsForIt) {
  SteadyLoopClock clock;
  EventLoop loop(clock);
  const std::string result = RunOffLoop(&loop, [&](std::stop_token stop) {
    loop.Quit();
    // Nothing but the stop request ends this wait.
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait(lock, stop, [] { return false; });
    return std::string(stop.stop_requested() ? "stopped" : "ended by itself");
  });
  EXPECT_EQ(result, "stopped");
  EXPECT_TRUE(loop.Quitting());
}

TEST(RunOffLoopTest, WithoutALoopTheWorkRunsOnTheCallersThread) {
  const auto caller = std::this_thread::get_id();
  EXPECT_TRUE(RunOffLoop(nullptr, [&](std::stop_token stop) {
    return !stop.stop_possible() && std::this_thread::get_id() == caller;
  }));
}

}  // namespace
}  // namespace tarnwick
