// Check box value and toggling.
#include "ui/check_box.h"

namespace tarnwick {

CheckBox::CheckBox(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kCheckBox, std::move(name), index) {}

void CheckBox::SetCaption(std::string caption) {
  Set(kCaption, std::move(caption));
}

void CheckBox::SetValue(int value) {
  // Click fires only when Set reports a real change, so repeating the current value is silent; the
  // value is stored without a range check.
  if (Set(kValue, value)) RaiseClick();
}

void CheckBox::UserToggle() {
  // A greyed box (2) becomes ticked, as a cleared one does.
  SetValue(value_ == kChecked ? kUnchecked : kChecked);
}

void CheckBox::AddProperties(std::vector<Property>& out) const {
  ReflectFields(*this, kFields, out);
}

}  // namespace tarnwick
