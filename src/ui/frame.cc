// Frame properties.
#include "ui/frame.h"

namespace tarnwick {

Frame::Frame(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kFrame, std::move(name), index) {}

void Frame::SetCaption(std::string caption) {
  Assign(caption_, std::move(caption), "Caption");
}

void Frame::AddProperties(std::vector<Property>& out) const {
  out.push_back({"Caption", caption_});
}

}  // namespace tarnwick
