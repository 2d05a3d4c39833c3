// A check box: Value 0 (cleared), 1 (ticked) or 2 (greyed). Setting Value to something new
// fires Click, as a user's click does, so a form's Click handler sees both alike.
#pragma once

#include "ui/control.h"

namespace tarnwick {

inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kGrayed = 2;

class CheckBox : public Control {
 public:
  CheckBox(ControlKey, Form& form, std::string name, int index);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  int Value() const { return value_; }
  bool Checked() const { return value_ == kChecked; }
  void SetValue(int value);
  // The user clicked: ticked becomes cleared, anything else ticked; Click fires.
  void UserToggle();

  bool Focusable() const override { return true; }

 protected:
  void AddProperties(std::vector<Property>& out) const override;

 private:
  std::string caption_;
  int value_ = kUnchecked;

  static constexpr Field<CheckBox, std::string> kCaption{"Caption", &CheckBox::caption_};
  static constexpr Field<CheckBox, int> kValue{"Value", &CheckBox::value_};
  static constexpr std::tuple kFields{kCaption, kValue};
};

}  // namespace tarnwick
