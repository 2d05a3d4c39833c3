// A command button. One button of a form may be the default (Enter presses it) and one the
// cancel button (Escape presses it).
#pragma once

#include "ui/control.h"

namespace tarnwick {

class Button : public Control {
 public:
  Button(ControlKey, Form& form, std::string name, int index);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Default() const { return default_; }
  // Making a button the default takes that role from any other button of the form.
  void SetDefault(bool is_default);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool is_cancel);

  bool Focusable() const override { return true; }

 protected:
  void AddProperties(std::vector<Property>& out) const override;

 private:
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;

  static constexpr Field<Button, std::string> kCaption{"Caption", &Button::caption_};
  static constexpr Field<Button, bool> kDefault{"Default", &Button::default_};
  static constexpr Field<Button, bool> kCancel{"Cancel", &Button::cancel_};
  static constexpr std::tuple kFields{kCaption, kDefault, kCancel};
};

}  // namespace tarnwick
