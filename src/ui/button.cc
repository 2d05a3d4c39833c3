// Button properties and the form-wide default and cancel roles.
#include "ui/button.h"

#include "ui/form.h"

namespace tarnwick {

Button::Button(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kButton, std::move(name), index) {}

void Button::SetCaption(std::string caption) {
  Assign(caption_, std::move(caption), "Caption");
}

void Button::SetDefault(bool is_default) {
  if (is_default) {
    for (Control* control : Parent().Controls()) {
      auto* other = dynamic_cast<Button*>(control);
      if (other && other != this) other->Assign(other->default_, false, "Default");
    }
  }
  Assign(default_, is_default, "Default");
}

void Button::SetCancel(bool is_cancel) {
  if (is_cancel) {
    for (Control* control : Parent().Controls()) {
      auto* other = dynamic_cast<Button*>(control);
      if (other && other != this) other->Assign(other->cancel_, false, "Cancel");
    }
  }
  Assign(cancel_, is_cancel, "Cancel");
}

void Button::AddProperties(std::vector<Property>& out) const {
  out.push_back({"Caption", caption_});
  out.push_back({"Default", default_});
  out.push_back({"Cancel", cancel_});
}

}  // namespace tarnwick
