// Starting, feeding and stopping a control instance's loop thread.
#include "ui/loop_thread.h"

#include <future>

#include "platform/thread_name.h"

namespace tarnwick {

LoopThread::LoopThread(LoopClock& clock, Body body) {
  std::promise<void> started;
  std::future<void> ready = started.get_future();
  // started is captured by reference. It stays alive because the constructor blocks on ready until
  // set_value or set_exception has run.
  thread_ = std::thread([this, &clock, &started, body = std::move(body)] {
    NameThisThread("control");
    try {
      EventLoop loop(clock);
      {
        std::lock_guard lock(mutex_);
        loop_ = &loop;
      }
      // Signalled only after loop_ is published, so a Post right after construction finds the
      // loop.
      started.set_value();
      try {
        body(loop);
      } catch (...) {
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
      }
      // Clearing loop_ under the mutex makes later Post calls return false.
      std::lock_guard lock(mutex_);
      loop_ = nullptr;
    } catch (...) {
      // The loop itself could not be made.
      started.set_exception(std::current_exception());
    }
  });
  try {
    ready.get();
  } catch (...) {
    // The loop could not be made, so the thread has ended. It is joined before the exception
    // leaves the constructor.
    thread_.join();
    throw;
  }
}

LoopThread::~LoopThread() {
  Stop();
}

bool LoopThread::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  return loop_ && loop_->Post(std::move(task));
}

void LoopThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (loop_) loop_->Quit();
  }
  if (thread_.joinable()) thread_.join();
}

std::exception_ptr LoopThread::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace tarnwick
