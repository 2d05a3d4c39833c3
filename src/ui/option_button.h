// An option button: one of a group (the option buttons with the same container) is chosen.
// Choosing one clears the others of its group without their Click; Click fires on the one
// that became chosen, whether the form or the user chose it.
#pragma once

#include "ui/control.h"

namespace tarnwick {

class OptionButton : public Control {
 public:
  OptionButton(ControlKey, Form& form, std::string name, int index);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Value() const { return value_; }
  void SetValue(bool value);

  bool Focusable() const override { return true; }

 protected:
  void AddProperties(std::vector<Property>& out) const override;

 private:
  std::string caption_;
  bool value_ = false;

  static constexpr Field<OptionButton, std::string> kCaption{"Caption", &OptionButton::caption_};
  static constexpr Field<OptionButton, bool> kValue{"Value", &OptionButton::value_};
  static constexpr std::tuple kFields{kCaption, kValue};
};

}  // namespace tarnwick
