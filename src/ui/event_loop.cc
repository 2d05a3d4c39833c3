// Task queue, timers, modal stack and nested loops of the event loop.
#include "ui/event_loop.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "ui/form.h"
#include "ui/timer.h"

namespace tarnwick {
namespace {

// How much manual-clock time a nested wait may skip before it is taken as stalled.
constexpr int64_t kMaxVirtualWaitMs = 60LL * 60 * 1000;

// The first due time of the series due, due + interval … that lies after now.
int64_t NextAfter(int64_t due, int64_t interval, int64_t now) {
  // A non-positive interval has no next tick, so -1 is returned, the same value RescheduleTimer
  // stores for a disabled slot.
  if (interval <= 0) return -1;
  if (due > now) return due;
  // Skips every missed step at once, landing strictly after now: due 100, interval 30, now 170
  // gives (70 / 30) + 1 = 3 steps, so 190; now 160 also gives 190, because a time equal to now
  // counts as passed.
  return due + interval * ((now - due) / interval + 1);
}

}  // namespace

EventLoop::EventLoop(LoopClock& clock) : clock_(clock), owner_(std::this_thread::get_id()) {}

EventLoop::~EventLoop() {
  // Forms that outlive the loop keep working without timers.
  for (Form* form : std::vector<Form*>(forms_)) form->AttachTo(nullptr);
}

bool EventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock that Quit holds to set quit_ and clear the queue, so no task can
    // slip in after the clear.
    if (quit_) return false;
    tasks_.push_back(std::move(task));
  }
  // WaitForWork's ready predicate sees the non-empty queue and returns.
  wake_.notify_all();
  return true;
}

void EventLoop::Quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    // Queued tasks are dropped, not run.
    tasks_.clear();
  }
  // Outside the lock: the token's callbacks (a transfer's, work off the loop) may post.
  stop_.request_stop();
  wake_.notify_all();
}

void EventLoop::Wake() {
  {
    std::lock_guard lock(mutex_);
    // WaitForWork resets woken_ after every wait, so one Wake ends at most one wait.
    woken_ = true;
  }
  wake_.notify_all();
}

void EventLoop::CheckThread() const {
  if (std::this_thread::get_id() != owner_) {
    throw std::logic_error("the event loop was used from a thread other than its own");
  }
}

void EventLoop::Run() {
  CheckThread();
  while (!Quitting()) {
    // Publish runs after each task or tick so the change hook sees every step, and the loop sleeps
    // only once RunOne found nothing, until the next timer's due time or a post.
    if (RunOne()) {
      Publish();
      continue;
    }
    Publish();
    WaitForWork(NextDue());
  }
}

void EventLoop::RunPending() {
  CheckThread();
  while (RunOne()) Publish();
  Publish();
}

void EventLoop::RunFor(int64_t ms) {
  CheckThread();
  if (!clock_.CanJump()) throw std::logic_error("RunFor needs a manual clock");
  const int64_t target = NowMs() + ms;
  for (;;) {
    RunPending();
    std::optional<int64_t> next = NextDue();
    // Each jump lands exactly on a due time so RunPending fires it: from 0 with ms 100 and a 30 ms
    // timer, the clock stops at 30, 60 and 90, then moves to 100.
    if (!next || *next > target) break;
    clock_.JumpTo(*next);
  }
  clock_.JumpTo(target);
  RunPending();
}

bool EventLoop::RunUntil(const std::function<bool()>& done) {
  CheckThread();
  const int64_t start = NowMs();
  for (;;) {
    // Checked before each step, so a condition already true returns without running anything.
    if (done && done()) return true;
    if (Quitting()) return false;
    if (RunOne()) {
      Publish();
      continue;
    }
    Publish();
    // Without a done condition the wait sleeps as Run does, since only a post or Quit could end
    // it.
    if (done && clock_.CanJump()) {
      // Under a manual clock only a timer can still end the wait: go straight to it.
      std::optional<int64_t> next = NextDue();
      if (!next) throw LoopStalled("a nested wait has nothing left that could end it");
      // Measured from the start of the wait: started at 0, a next timer at 3,600,001 ms throws.
      if (*next - start > kMaxVirtualWaitMs) {
        throw LoopStalled("a nested wait did not end within an hour of timer ticks");
      }
      clock_.JumpTo(*next);
      continue;
    }
    WaitForWork(NextDue());
  }
}

bool EventLoop::Pause(int64_t ms) {
  CheckThread();
  const int64_t target = NowMs() + ms;
  if (clock_.CanJump()) {
    RunFor(ms);
    return !Quitting();
  }
  for (;;) {
    if (Quitting()) return false;
    if (NowMs() >= target) return true;
    if (RunOne()) {
      Publish();
      continue;
    }
    Publish();
    std::optional<int64_t> next = NextDue();
    // The sleep is capped at target so the pause ends on time even with no timer, or only later
    // ones.
    WaitForWork(next ? std::min(*next, target) : target);
  }
}

bool EventLoop::RunModal(Form& form) {
  CheckThread();
  // The form is pushed before Show, so its own input and timers pass AcceptsInput while forms
  // below are blocked; the scope's destructor pops it even if a handler throws.
  ModalScope scope(*this, &form);
  form.Show();
  // Focus is given only if the form is still visible after Show.
  if (form.Visible()) form.FocusFirst();
  // Detaching (unload or destroy) ends the wait as well as hiding.
  bool ended = RunUntil([&] { return !Attached(form) || !form.Visible(); });
  // A form already detached is not touched; only an attached one is hidden when the loop quit.
  if (!ended && Attached(form)) form.Hide();
  return ended;
}

bool EventLoop::AcceptsInput(const Form& form) const {
  // A nullptr top entry (a message box) equals no form's address, so it blocks every form.
  return modal_.empty() || modal_.back() == &form;
}

DeliverResult EventLoop::Deliver(Form& form, const UserEvent& event) {
  CheckThread();
  if (!AcceptsInput(form)) return DeliverResult::kBlocked;
  return form.Deliver(event);
}

DeliverResult EventLoop::Deliver(std::string_view form_name, const UserEvent& event) {
  Form* form = FindForm(form_name);
  if (!form) return DeliverResult::kNoForm;
  return Deliver(*form, event);
}

Form* EventLoop::FindForm(std::string_view name) const {
  Form* found = nullptr;
  // Scans newest first: with an older visible and a newer hidden form of the same name, the older
  // visible one wins.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if ((*it)->Name() != name) continue;
    if ((*it)->Visible()) return *it;
    if (!found) found = *it;
  }
  return found;
}

void EventLoop::Publish() {
  // When the version has not moved, the hook is not called, so repeated calls cost nothing.
  if (counter_.Current() == published_) return;
  published_ = counter_.Current();
  if (changed_) changed_(published_);
}

void EventLoop::AttachForm(Form& form) {
  forms_.push_back(&form);
  Touch();
}

void EventLoop::DetachForm(Form& form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
  Touch();
}

bool EventLoop::Attached(const Form& form) const {
  return std::find(forms_.begin(), forms_.end(), &form) != forms_.end();
}

void EventLoop::RegisterTimer(Timer& timer) {
  // Ids start at 1 and only grow, so 0 marks an unregistered timer, as UnregisterTimer and
  // RunOne's due_id rely on.
  timer.timer_id_ = next_timer_id_++;
  // The slot starts disabled; RescheduleTimer then sets its first due time.
  timers_[timer.timer_id_] = TimerSlot{&timer, -1, false, 0};
  RescheduleTimer(timer);
}

void EventLoop::UnregisterTimer(Timer& timer) {
  timers_.erase(timer.timer_id_);
  timer.timer_id_ = 0;
}

void EventLoop::RescheduleTimer(Timer& timer) {
  auto it = timers_.find(timer.timer_id_);
  if (it == timers_.end()) return;
  TimerSlot& slot = it->second;
  // The bumped generation lets a tick in progress see that its own handler rescheduled the timer.
  ++slot.generation;
  bool running = timer.Enabled() && timer.Interval() > 0;
  // The period restarts from now: interval 500 enabled at 1200 is first due at 1700.
  slot.next_due = running ? NowMs() + timer.Interval() : -1;
}

void EventLoop::PushModal(Form* form) {
  modal_.push_back(form);
  Touch();
}

void EventLoop::PopModal() {
  modal_.pop_back();
  Touch();
}

bool EventLoop::RunOne() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (!tasks_.empty()) {
      // The task is taken out under the lock and run outside it, so a task can Post without
      // deadlocking.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
  }
  if (task) {
    // Posted tasks always go before timers, one task per call.
    task();
    return true;
  }
  const int64_t now = NowMs();
  uint64_t due_id = 0;
  int64_t due_at = 0;
  // Picks the most overdue timer; on a tie the lowest id wins, since the map iterates in id order
  // and only a strictly earlier time replaces the choice.
  for (const auto& [id, slot] : timers_) {
    if (slot.next_due < 0 || slot.next_due > now) continue;
    if (due_id == 0 || slot.next_due < due_at) {
      due_id = id;
      due_at = slot.next_due;
    }
  }
  if (due_id == 0) return false;
  FireTimer(due_id, now);
  return true;
}

void EventLoop::FireTimer(uint64_t id, int64_t now) {
  TimerSlot& slot = timers_.at(id);
  Timer& timer = *slot.timer;
  // The due time moves on before the tick rule is checked, so a dropped tick does not come due
  // again at once.
  slot.next_due = NextAfter(slot.next_due, timer.Interval(), now);
  const Form& form = timer.Parent();
  // The tick rule: no overlapping tick of the same timer, its form must let timers run, and no
  // other form's modal window may be on top.
  bool allowed = !slot.in_tick && form.TimersLive() && AcceptsInput(form);
  if (!allowed) {
    ++dropped_ticks_;
    return;
  }
  const uint64_t generation = slot.generation;
  slot.in_tick = true;
  // However the tick ends, the timer may tick again; ticks that fell due while it ran
  // are dropped. The timer may be gone by then, or rescheduled by its own handler.
  struct TickEnd {
    EventLoop& loop;
    uint64_t id;
    uint64_t generation;
    // Runs when RaiseTimer returns or throws.
    ~TickEnd() {
      auto it = loop.timers_.find(id);
      // A timer unregistered during its own tick leaves nothing to update.
      if (it == loop.timers_.end()) return;
      TimerSlot& done = it->second;
      done.in_tick = false;
      int64_t after = loop.NowMs();
      // Skipped when the handler rescheduled the timer, keeping the new due time. Example:
      // interval 100, due 200, handler ends at 450: (450 - 200) / 100 + 1 = 3 ticks dropped, next
      // due 500.
      if (done.generation == generation && done.next_due >= 0 && done.next_due <= after) {
        loop.dropped_ticks_ += (after - done.next_due) / done.timer->Interval() + 1;
        done.next_due = NextAfter(done.next_due, done.timer->Interval(), after);
      }
    }
  } tick_end{*this, id, generation};
  timer.RaiseTimer();
}

std::optional<int64_t> EventLoop::NextDue() const {
  std::optional<int64_t> next;
  for (const auto& [id, slot] : timers_) {
    // The earliest due time of any enabled timer; nullopt when none runs.
    if (slot.next_due >= 0 && (!next || slot.next_due < *next)) next = slot.next_due;
  }
  return next;
}

void EventLoop::WaitForWork(std::optional<int64_t> until) {
  std::unique_lock lock(mutex_);
  auto ready = [&] { return !tasks_.empty() || quit_ || woken_; };
  // A timed wait on a manual clock would never match that clock, so it waits untimed.
  if (until && !clock_.CanJump()) {
    // A due time already passed gives a zero wait, not a negative one.
    auto wait = std::chrono::milliseconds(std::max<int64_t>(*until - NowMs(), 0));
    wake_.wait_for(lock, wait, ready);
  } else {
    // A manual clock moves only when someone moves it, and they Wake the loop.
    wake_.wait(lock, ready);
  }
  woken_ = false;
}

ModalScope::ModalScope(EventLoop& loop, Form* form) : loop_(loop) {
  loop_.PushModal(form);
}

ModalScope::~ModalScope() {
  loop_.PopModal();
}

}  // namespace tarnwick
