// Label properties.
#include "ui/label.h"

namespace tarnwick {

Label::Label(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kLabel, std::move(name), index) {}

void Label::SetCaption(std::string caption) {
  Assign(caption_, std::move(caption), "Caption");
}

void Label::SetAlignment(int alignment) {
  Assign(alignment_, alignment, "Alignment");
}

void Label::AddProperties(std::vector<Property>& out) const {
  out.push_back({"Caption", caption_});
  out.push_back({"Alignment", static_cast<double>(alignment_)});
}

}  // namespace tarnwick
