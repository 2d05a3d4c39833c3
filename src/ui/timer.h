// A timer: fires its Timer hook every Interval milliseconds while enabled, on the event
// loop of its form (never on its own thread). Enabling it or changing the interval starts
// the count again. Ticks that fall due while the previous tick is still running, or while
// a modal window other than its own form is up, are dropped (see EventLoop).
#pragma once

#include <cstdint>

#include "ui/control.h"

namespace tarnwick {

class EventLoop;

class Timer : public Control {
 public:
  Timer(ControlKey, Form& form, std::string name, int index);
  ~Timer() override;

  // Milliseconds; 0 keeps the timer from firing.
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);

  void OnTimer(EventHook hook) { timer_ = std::move(hook); }
  void RaiseTimer();

 protected:
  void AddProperties(std::vector<Property>& out) const override;
  void AddEventNames(std::vector<std::string_view>& out) const override;
  void EnabledChanged() override;

 private:
  friend class EventLoop;
  friend class Form;

  int interval_ = 0;
  EventHook timer_;
  uint64_t timer_id_ = 0;  // the loop's handle while registered

  static constexpr Field<Timer, int> kInterval{"Interval", &Timer::interval_};
  static constexpr std::tuple kFields{kInterval};
};

}  // namespace tarnwick
