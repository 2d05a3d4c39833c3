// Timer properties and their registration with the form's event loop.
#include "ui/timer.h"

#include <algorithm>

#include "ui/event_loop.h"
#include "ui/form.h"

namespace tarnwick {

Timer::Timer(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kTimer, std::move(name), index) {
  if (EventLoop* loop = form.Loop()) loop->RegisterTimer(*this);
}

Timer::~Timer() {
  if (EventLoop* loop = Parent().Loop()) loop->UnregisterTimer(*this);
}

void Timer::SetInterval(int milliseconds) {
  // Setting the interval restarts the count even when it is unchanged.
  Set(kInterval, std::max(milliseconds, 0));
  if (EventLoop* loop = Parent().Loop()) loop->RescheduleTimer(*this);
}

void Timer::RaiseTimer() {
  if (timer_) timer_();
}

void Timer::EnabledChanged() {
  if (EventLoop* loop = Parent().Loop()) loop->RescheduleTimer(*this);
}

void Timer::AddProperties(std::vector<Property>& out) const {
  ReflectFields(*this, kFields, out);
}

void Timer::AddEventNames(std::vector<std::string_view>& out) const {
  Control::AddEventNames(out);
  if (timer_) out.push_back("Timer");
}

}  // namespace tarnwick
