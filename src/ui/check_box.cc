// Check box value and toggling.
#include "ui/check_box.h"

namespace tarnwick {

CheckBox::CheckBox(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kCheckBox, std::move(name), index) {}

void CheckBox::SetCaption(std::string caption) {
  Assign(caption_, std::move(caption), "Caption");
}

void CheckBox::SetValue(int value) {
  if (Assign(value_, value, "Value")) RaiseClick();
}

void CheckBox::UserToggle() {
  SetValue(value_ == kChecked ? kUnchecked : kChecked);
}

void CheckBox::AddProperties(std::vector<Property>& out) const {
  out.push_back({"Caption", caption_});
  out.push_back({"Value", static_cast<double>(value_)});
}

}  // namespace tarnwick
