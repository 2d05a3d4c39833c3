// Controls, properties, lifecycle, focus and version stamps of forms.
#include "ui/form.h"

#include <fmt/format.h>

#include <algorithm>

#include "ui/button.h"
#include "ui/colors.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace tarnwick {

// The form starts at 0,0 with a 4800 by 3600 twip size and the button-face colour. A form with no
// loop skips AttachTo, so it keeps its own counter and all its stamps stay 0 until something
// changes.
Form::Form(std::string name, EventLoop* loop)
    : Placed({0, 0, 4800, 3600}), name_(std::move(name)), back_color_(kColorButtonFace) {
  if (loop) AttachTo(loop);
}

// The active control is cleared before the controls are destroyed, so it never points at a freed
// control. The form leaves its loop only after its controls are gone.
Form::~Form() {
  active_ = nullptr;
  controls_.clear();
  AttachTo(nullptr);
}

// A name clashes unless both controls carry an index and the indexes differ. For example, "opt",0
// then "opt",1 is accepted. "txt" then "txt",0 throws, because one of them has no index. The
// control is stored before NoteChange, so the "Added" stamp lands on its own version.
void Form::Adopt(std::unique_ptr<Control> control) {
  for (const auto& existing : controls_) {
    if (existing->Name() != control->Name()) continue;
    bool array = existing->Index() != kNoIndex && control->Index() != kNoIndex;
    if (!array || existing->Index() == control->Index()) {
      throw std::logic_error(
          fmt::format("form {} already has a control {}", name_, control->Key()));
    }
  }
  controls_.push_back(std::move(control));
  NoteChange(controls_.back().get(), "Added");
}

// The name and index must both match. A plain control is found only with kNoIndex, and an array
// element only with its own index.
Control* Form::Find(std::string_view name, int index) const {
  for (const auto& control : controls_) {
    if (control->Name() == name && control->Index() == index) return control.get();
  }
  return nullptr;
}

std::string Form::MissingText(std::string_view name, int index) const {
  return fmt::format("form {} has no control {} of that kind", name_, ControlKeyOf(name, index));
}

// Controls without an index are skipped. Elements added with indexes 2, 0, 1 come back in the
// order 0, 1, 2.
std::vector<Control*> Form::Array(std::string_view name) const {
  std::vector<Control*> elements;
  for (const auto& control : controls_) {
    if (control->Name() == name && control->Index() != kNoIndex) elements.push_back(control.get());
  }
  std::sort(elements.begin(), elements.end(),
            [](const Control* a, const Control* b) { return a->Index() < b->Index(); });
  return elements;
}

std::vector<Control*> Form::Controls() const {
  std::vector<Control*> all;
  all.reserve(controls_.size());
  for (const auto& control : controls_) all.push_back(control.get());
  return all;
}

void Form::SetCaption(std::string caption) {
  Set(kCaption, std::move(caption));
}
void Form::SetMousePointer(int pointer) {
  Set(kMousePointer, pointer);
}
void Form::SetBackColor(long color) {
  Set(kBackColor, color);
}

// When several buttons are marked default, the one added first wins. The same holds for
// CancelButton.
Button* Form::DefaultButton() const {
  for (const auto& control : controls_) {
    auto* button = dynamic_cast<Button*>(control.get());
    if (button && button->Default()) return button;
  }
  return nullptr;
}

Button* Form::CancelButton() const {
  for (const auto& control : controls_) {
    auto* button = dynamic_cast<Button*>(control.get());
    if (button && button->Cancel()) return button;
  }
  return nullptr;
}

// active_ moves and is stamped before LostFocus runs, so a LostFocus handler already sees the new
// ActiveControl. Focusing the control that already holds the focus raises no events and returns
// true.
bool Form::SetFocus(Control& control) {
  if (&control.Parent() != this || !control.Focusable() || !control.Usable()) return false;
  if (active_ == &control) return true;
  Control* previous = active_;
  active_ = &control;
  Stamp(kActiveControl.name);
  if (previous) previous->RaiseLostFocus();
  // A LostFocus handler may have sent the focus elsewhere.
  if (active_ == &control) control.RaiseGotFocus();
  return true;
}

// The comparison is strict, so a tie on TabIndex goes to the control added first.
bool Form::FocusFirst() {
  if (active_ && active_->Usable()) return true;
  Control* first = nullptr;
  for (const auto& control : controls_) {
    if (!control->Focusable() || !control->Usable()) continue;
    if (!first || control->TabIndex() < first->TabIndex()) first = control.get();
  }
  return first && SetFocus(*first);
}

// loaded_ is set before the hook runs, so a Load hook that calls Load or Show does not run again.
// Clearing unloaded_ makes TimersLive true again.
void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  unloaded_ = false;
  Stamp(kLoaded.name);
  if (load_) load_();
}

// The Activate hook runs only when the form turns from hidden to visible; a second Show does
// nothing.
void Form::Show() {
  Load();
  if (visible_) return;
  Set(kVisible, true);
  if (activate_) activate_();
}

void Form::Hide() {
  Set(kVisible, false);
}

// The hook runs only on a loaded form, and any nonzero cancel keeps the form as it was. Visible is
// cleared without its own stamp; the Loaded stamp still marks the form's own properties as
// changed. Later calls return true without running the hook until Load runs again.
bool Form::Unload() {
  if (unloaded_) return true;
  int cancel = 0;
  if (loaded_ && unload_) unload_(cancel);
  if (cancel != 0) return false;
  visible_ = false;
  loaded_ = false;
  unloaded_ = true;
  active_ = nullptr;
  Stamp(kLoaded.name);
  return true;
}

// The test is strict: a control stamped exactly at `version` is not reported.
std::vector<const Control*> Form::ChangedSince(uint64_t version) const {
  std::vector<const Control*> changed;
  for (const auto& control : controls_) {
    if (control->Version() > version) changed.push_back(control.get());
  }
  return changed;
}

std::vector<Property> Form::Properties() const {
  std::vector<Property> out;
  ReflectFields(*this, kState, out);
  ReflectGeometry(out);
  ReflectFields(*this, kLook, out);
  out.push_back({kActiveControl.name, active_ ? active_->Key() : std::string()});
  return out;
}

// Stamps come from the counter the form currently uses, which is the loop's counter while it is
// attached. So a stamp on one form of a loop is ordered against the stamps of its other forms.
void Form::NoteChange(Control* control, std::string_view property) {
  uint64_t version = counter_->Next();
  if (control) {
    control->version_ = version;
  } else {
    own_version_ = version;
  }
  latest_ = version;
  if (observer_) observer_(control, property);
}

// Timers are unregistered and the form is detached from the old loop first. The receiving counter
// is then caught up to the old counter's current value before any stamp is taken from it.
void Form::AttachTo(EventLoop* loop) {
  if (loop == loop_) return;
  // A loop's forms are made, moved and run on its own thread only.
  if (loop) loop->CheckThread();
  if (loop_) {
    for (const auto& control : controls_) {
      if (auto* timer = dynamic_cast<Timer*>(control.get())) loop_->UnregisterTimer(*timer);
    }
    loop_->DetachForm(*this);
    own_counter_.CatchUp(counter_->Current());
    counter_ = &own_counter_;
  }
  loop_ = loop;
  if (loop_) {
    loop_->counter_.CatchUp(counter_->Current());
    counter_ = &loop_->counter_;
    loop_->AttachForm(*this);
    for (const auto& control : controls_) {
      if (auto* timer = dynamic_cast<Timer*>(control.get())) loop_->RegisterTimer(*timer);
    }
  }
  // Everything counts as changed for whoever watches the new counter.
  uint64_t version = counter_->Next();
  // Every control, and the form itself, gets the same fresh stamp. A watcher of the new counter
  // then reports the whole form as changed.
  for (const auto& control : controls_) control->version_ = version;
  own_version_ = version;
  latest_ = version;
}

}  // namespace tarnwick
