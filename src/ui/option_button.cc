// Option button groups.
#include "ui/option_button.h"

#include "ui/form.h"

namespace tarnwick {

OptionButton::OptionButton(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kOptionButton, std::move(name), index) {}

void OptionButton::SetCaption(std::string caption) {
  Set(kCaption, std::move(caption));
}

void OptionButton::SetValue(bool value) {
  // Clearing leaves the rest of the group alone and fires no Click.
  if (!value) {
    Set(kValue, false);
    return;
  }
  // Already chosen: nothing changes and no Click fires.
  if (value_) return;
  for (Control* control : Parent().Controls()) {
    auto* other = dynamic_cast<OptionButton*>(control);
    // Group members are the form's option buttons with the same Container. They are cleared
    // through Set, not SetValue, so they fire no Click.
    if (other && other != this && other->Container() == Container()) {
      other->Set(kValue, false);
    }
  }
  Set(kValue, true);
  RaiseClick();
}

void OptionButton::AddProperties(std::vector<Property>& out) const {
  ReflectFields(*this, kFields, out);
}

}  // namespace tarnwick
