// Option button groups.
#include "ui/option_button.h"

#include "ui/form.h"

namespace tarnwick {

OptionButton::OptionButton(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kOptionButton, std::move(name), index) {}

void OptionButton::SetCaption(std::string caption) {
  Assign(caption_, std::move(caption), "Caption");
}

void OptionButton::SetValue(bool value) {
  if (!value) {
    Assign(value_, false, "Value");
    return;
  }
  if (value_) return;
  for (Control* control : Parent().Controls()) {
    auto* other = dynamic_cast<OptionButton*>(control);
    if (other && other != this && other->Container() == Container()) {
      other->Assign(other->value_, false, "Value");
    }
  }
  Assign(value_, true, "Value");
  RaiseClick();
}

void OptionButton::AddProperties(std::vector<Property>& out) const {
  out.push_back({"Caption", caption_});
  out.push_back({"Value", value_});
}

}  // namespace tarnwick
