// Frame properties.
#include "ui/frame.h"

namespace tarnwick {

// The kind is always kFrame; the frame adds only a caption to Control.
Frame::Frame(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kFrame, std::move(name), index) {}

void Frame::SetCaption(std::string caption) {
  Set(kCaption, std::move(caption));
}

// The frame reflects one own field, Caption, through kFields.
void Frame::AddProperties(std::vector<Property>& out) const {
  ReflectFields(*this, kFields, out);
}

}  // namespace tarnwick
