// Controls, properties, lifecycle, focus and version stamps of forms.
#include "ui/form.h"

#include <fmt/format.h>

#include <algorithm>

#include "ui/button.h"
#include "ui/colors.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace tarnwick {

Form::Form(std::string name) : name_(std::move(name)), back_color_(kColorButtonFace) {
  if (EventLoop* loop = EventLoop::Current()) AttachTo(loop);
}

Form::~Form() {
  active_ = nullptr;
  controls_.clear();
  AttachTo(nullptr);
}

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

Control* Form::Find(std::string_view name, int index) const {
  for (const auto& control : controls_) {
    if (control->Name() == name && control->Index() == index) return control.get();
  }
  return nullptr;
}

std::string Form::MissingText(std::string_view name, int index) const {
  return fmt::format("form {} has no control {} of that kind", name_, ControlKeyOf(name, index));
}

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
  Assign(caption_, std::move(caption), "Caption");
}
void Form::SetLeft(long twips) {
  Assign(left_, twips, "Left");
}
void Form::SetTop(long twips) {
  Assign(top_, twips, "Top");
}
void Form::SetWidth(long twips) {
  Assign(width_, twips, "Width");
}
void Form::SetHeight(long twips) {
  Assign(height_, twips, "Height");
}

void Form::Move(long left, long top, long width, long height) {
  SetLeft(left);
  SetTop(top);
  SetWidth(width);
  SetHeight(height);
}

void Form::SetMousePointer(int pointer) {
  Assign(mouse_pointer_, pointer, "MousePointer");
}
void Form::SetBackColor(long color) {
  Assign(back_color_, color, "BackColor");
}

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

bool Form::SetFocus(Control& control) {
  if (&control.Parent() != this || !control.Focusable() || !control.Usable()) return false;
  if (active_ == &control) return true;
  Control* previous = active_;
  active_ = &control;
  Stamp("ActiveControl");
  if (previous) previous->RaiseLostFocus();
  // A LostFocus handler may have sent the focus elsewhere.
  if (active_ == &control) control.RaiseGotFocus();
  return true;
}

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  unloaded_ = false;
  Stamp("Loaded");
  if (load_) load_();
}

void Form::Show() {
  Load();
  if (visible_) return;
  visible_ = true;
  Stamp("Visible");
  if (activate_) activate_();
}

void Form::Hide() {
  Assign(visible_, false, "Visible");
}

bool Form::Unload() {
  if (unloaded_) return true;
  int cancel = 0;
  if (loaded_ && unload_) unload_(cancel);
  if (cancel != 0) return false;
  visible_ = false;
  loaded_ = false;
  unloaded_ = true;
  active_ = nullptr;
  Stamp("Loaded");
  return true;
}

std::vector<const Control*> Form::ChangedSince(uint64_t version) const {
  std::vector<const Control*> changed;
  for (const auto& control : controls_) {
    if (control->Version() > version) changed.push_back(control.get());
  }
  return changed;
}

std::vector<Property> Form::Properties() const {
  return {
      {"Caption", caption_},
      {"Visible", visible_},
      {"Loaded", loaded_},
      {"Left", static_cast<double>(left_)},
      {"Top", static_cast<double>(top_)},
      {"Width", static_cast<double>(width_)},
      {"Height", static_cast<double>(height_)},
      {"MousePointer", static_cast<double>(mouse_pointer_)},
      {"BackColor", static_cast<double>(back_color_)},
      {"ActiveControl", active_ ? active_->Key() : std::string()},
  };
}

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

void Form::AttachTo(EventLoop* loop) {
  if (loop == loop_) return;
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
  for (const auto& control : controls_) control->version_ = version;
  own_version_ = version;
  latest_ = version;
}

}  // namespace tarnwick
