// The thread of one control instance: it makes an event loop on a new thread and runs the
// given body there (which makes the instance's forms, calls loop.Run() and tears the forms
// down). Other threads Post to it; Stop quits the loop and joins the thread.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "ui/event_loop.h"

namespace tarnwick {

class LoopThread {
 public:
  using Body = std::function<void(EventLoop& loop)>;

  // Returns once the loop exists, so Post works at once.
  LoopThread(LoopClock& clock, Body body);
  ~LoopThread();
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  // False once the loop is quitting or gone.
  bool Post(std::function<void()> task);
  // Quits the loop and waits for the body to return. Safe to call twice, not from the loop
  // thread itself (post loop.Quit() there instead).
  void Stop();
  std::thread::id Id() const { return thread_.get_id(); }
  // What escaped the body, if anything.
  std::exception_ptr Error() const;

 private:
  mutable std::mutex mutex_;
  EventLoop* loop_ = nullptr;  // guarded by mutex_; null once the body returned
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace tarnwick
