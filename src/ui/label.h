// A label: a caption on the form. With a Click hook and the hand pointer it is a link.
#pragma once

#include "ui/control.h"

namespace tarnwick {

inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignRight = 1;
inline constexpr int kAlignCenter = 2;

class Label : public Control {
 public:
  Label(ControlKey, Form& form, std::string name, int index);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  int Alignment() const { return alignment_; }
  void SetAlignment(int alignment);

 protected:
  void AddProperties(std::vector<Property>& out) const override;

 private:
  std::string caption_;
  int alignment_ = kAlignLeft;

  static constexpr Field<Label, std::string> kCaption{"Caption", &Label::caption_};
  static constexpr Field<Label, int> kAlignment{"Alignment", &Label::alignment_};
  static constexpr std::tuple kFields{kCaption, kAlignment};
};

}  // namespace tarnwick
