// Button properties and the form-wide default and cancel roles.
#include "ui/button.h"

#include "ui/form.h"

namespace tarnwick {

// Only Form can supply the ControlKey, so a button is always made through its form; the Control
// base picks button-face colours for this kind.
Button::Button(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kButton, std::move(name), index) {}

void Button::SetCaption(std::string caption) {
  Set(kCaption, std::move(caption));
}

void Button::SetDefault(bool is_default) {
  if (is_default) {
    // Every other button of the same form loses the role first, so at most one keeps Default;
    // dynamic_cast skips controls that are not buttons. Clearing the role hands it to no one.
    for (Control* control : Parent().Controls()) {
      auto* other = dynamic_cast<Button*>(control);
      if (other && other != this) other->Set(kDefault, false);
    }
  }
  Set(kDefault, is_default);
}

// Works like SetDefault: setting Cancel clears it on every other button of the form, and clearing
// it leaves no cancel button.
void Button::SetCancel(bool is_cancel) {
  if (is_cancel) {
    for (Control* control : Parent().Controls()) {
      auto* other = dynamic_cast<Button*>(control);
      if (other && other != this) other->Set(kCancel, false);
    }
  }
  Set(kCancel, is_cancel);
}

void Button::AddProperties(std::vector<Property>& out) const {
  ReflectFields(*this, kFields, out);
}

}  // namespace tarnwick
