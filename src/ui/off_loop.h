// Running a piece of work off the loop's thread while the loop goes on: the forms stay alive
// (their timers, the page's events) until the work has ended, as they do in a modal wait.
#pragma once

#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/thread_name.h"
#include "ui/event_loop.h"

namespace tarnwick {

// Runs `work(stop_token)` on a thread of its own while `loop` runs its tasks and timers on this
// thread, and returns what the work returned. The work's token stops with the loop's own (the
// control is closing), and the work is still waited for: the caller tells a cut-short wait by
// loop->Quitting(). Without a loop the work runs on this thread, with a token nobody stops.
template <typename Work>
std::invoke_result_t<Work&, std::stop_token> RunOffLoop(EventLoop* loop, Work&& work) {
  using Result = std::invoke_result_t<Work&, std::stop_token>;
  if (loop == nullptr) return work(std::stop_token());
  std::mutex mutex;
  std::optional<Result> result;
  std::jthread worker([&](std::stop_token stop) {
    NameThisThread("control-work");
    Result done = work(stop);
    {
      std::lock_guard lock(mutex);
      result = std::move(done);
    }
    // Wakes the loop to look again; a quitting loop ends its wait by itself.
    loop->Post([] {});
  });
  // The control's stop reaches the work; so does leaving here by an exception (the worker's
  // own stop, asked for as it is destroyed).
  std::stop_callback forward(loop->StopToken(), [&worker] { worker.request_stop(); });
  loop->RunUntil([&] {
    std::lock_guard lock(mutex);
    return result.has_value();
  });
  worker.join();
  return std::move(*result);
}

}  // namespace tarnwick
