// A frame: a captioned box that contains other controls (Control::SetContainer). Hiding or
// disabling it hides or disables what it holds, and option buttons inside it form a group.
#pragma once

#include "ui/control.h"

namespace tarnwick {

class Frame : public Control {
 public:
  Frame(ControlKey, Form& form, std::string name, int index);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

 protected:
  void AddProperties(std::vector<Property>& out) const override;

 private:
  std::string caption_;

  static constexpr Field<Frame, std::string> kCaption{"Caption", &Frame::caption_};
  static constexpr std::tuple kFields{kCaption};
};

}  // namespace tarnwick
