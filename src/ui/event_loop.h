// The event loop of one control instance: it runs every handler of the instance's forms on
// one thread, as the original ran on the browser's UI thread. Other threads only Post
// work to it. It fires the forms' timers by its clock, keeps the stack of modal windows and
// runs nested loops for them, and tells a host when anything in its forms changed.
//
// The tick rule: a timer's tick that falls due while a tick of the same timer is still
// running, or while a modal window is up that is not the timer's own form (a message box
// counts as a modal window with no form), is dropped, and the timer waits for its next
// interval. Timers of the modal form on top run.
//
// Two ways to drive it. The agent runs Run() on the instance's thread with the steady
// clock. Tests drive it from the test thread with a manual clock: RunPending() runs what is
// due, RunFor(ms) moves the clock through every timer that falls due on the way, and a
// nested wait (RunUntil, RunModal) that has nothing left to do jumps the clock to the next
// timer instead of sleeping, failing with LoopStalled when nothing could end the wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "ui/loop_clock.h"
#include "ui/user_event.h"
#include "ui/version_counter.h"

namespace tarnwick {

class Form;
class Timer;

// A nested wait under a manual clock that nothing can end.
class LoopStalled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventLoop {
 public:
  // A loop owned by the calling thread: only that thread runs it and the forms made on it.
  explicit EventLoop(LoopClock& clock);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Any thread. Queues a task to run on the loop; false (and dropped) once quitting.
  bool Post(std::function<void()> task);
  // Any thread. Run() returns; nested waits end, reporting that they were cut short, and the
  // loop's stop token is stopped.
  void Quit();
  bool Quitting() const { return stop_.stop_requested(); }
  // The control's one stop token, stopped by Quit: whatever a control starts that may wait
  // (an HTTP exchange, a wait for the answer budget, a program, a print job, work off the
  // loop) is handed it and ends soon after the control starts closing.
  std::stop_token StopToken() const { return stop_.get_token(); }
  // Any thread. Makes a waiting loop look again (after moving a manual clock).
  void Wake();

  // The rest runs on the loop's thread only (std::logic_error otherwise).

  // Runs posted tasks and timers until Quit.
  void Run();
  // Runs what is due now: every posted task and every timer whose time has come.
  void RunPending();
  // Manual clock only: moves the clock `ms` forward, stopping at every timer that falls
  // due on the way.
  void RunFor(int64_t ms);
  // A nested loop: runs tasks and timers until `done` is true (true) or the loop quits
  // (false).
  bool RunUntil(const std::function<bool()>& done);
  // A nested loop for `ms` of the loop's clock: a pause in which the forms stay alive (a
  // host's Wait). A manual clock is moved through the timers on the way, as RunFor does.
  // False when the loop quit first.
  bool Pause(int64_t ms);
  // Shows the form modally and runs a nested loop until it is hidden, unloaded or
  // destroyed. False when the loop quit first (the form is then hidden).
  bool RunModal(Form& form);

  // Whether user events may reach the form: no modal window is up, or it is on top.
  bool AcceptsInput(const Form& form) const;
  // Delivers a user event unless a modal window blocks the form.
  DeliverResult Deliver(Form& form, const UserEvent& event);
  // The same, to the open form of that name (see FindForm).
  DeliverResult Deliver(std::string_view form_name, const UserEvent& event);

  // The forms made on this loop, in the order made.
  const std::vector<Form*>& Forms() const { return forms_; }
  // The most recently made visible form of that name, else the most recent of that name.
  Form* FindForm(std::string_view name) const;
  // The modal windows, bottom first; a message box is a nullptr entry.
  const std::vector<Form*>& ModalStack() const { return modal_; }

  // The shared change counter: bumped by every property change of the loop's forms, by
  // forms coming and going and by modal windows opening and closing.
  uint64_t Version() const { return counter_.Current(); }
  // Bumps the version (a host whose own state changed, e.g. a message box it shows).
  void Touch() { counter_.Next(); }
  // Called on the loop thread after work ran, when the version moved since the last call;
  // the web host takes its snapshots here.
  void OnChanged(std::function<void(uint64_t version)> hook) { changed_ = std::move(hook); }
  // Runs the change hook now if the version moved (a host inside a long handler).
  void Publish();

  LoopClock& Clock() const { return clock_; }
  int64_t NowMs() const { return clock_.NowMs(); }
  // Ticks dropped by the tick rule since the loop started.
  uint64_t DroppedTicks() const { return dropped_ticks_; }

 private:
  friend class Form;
  friend class Timer;
  friend class ModalScope;

  struct TimerSlot {
    Timer* timer;
    int64_t next_due;  // -1 while disabled
    bool in_tick;
    uint64_t generation;  // bumped by every reschedule
  };

  void CheckThread() const;
  void AttachForm(Form& form);
  void DetachForm(Form& form);
  bool Attached(const Form& form) const;
  void RegisterTimer(Timer& timer);
  void UnregisterTimer(Timer& timer);
  void RescheduleTimer(Timer& timer);
  void PushModal(Form* form);
  void PopModal();
  // Runs one posted task or one due timer; false when nothing was due.
  bool RunOne();
  void FireTimer(uint64_t id, int64_t now);
  std::optional<int64_t> NextDue() const;
  // Sleeps until a post, a Wake, Quit or the clock reaching `until` (if given).
  void WaitForWork(std::optional<int64_t> until);

  LoopClock& clock_;
  std::thread::id owner_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;  // set with the queue emptied; the stop follows
  std::stop_source stop_;
  bool woken_ = false;

  std::vector<Form*> forms_;
  std::vector<Form*> modal_;
  std::map<uint64_t, TimerSlot> timers_;
  uint64_t next_timer_id_ = 1;
  uint64_t dropped_ticks_ = 0;
  VersionCounter counter_;
  uint64_t published_ = 0;
  std::function<void(uint64_t)> changed_;
};

// A modal window for as long as the scope lasts: the loop's tick rule and input blocking
// apply while it is up. A host showing a message box opens one with a nullptr form.
class ModalScope {
 public:
  ModalScope(EventLoop& loop, Form* form);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  EventLoop& loop_;
};

}  // namespace tarnwick
