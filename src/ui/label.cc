// Label properties.
#include "ui/label.h"

namespace tarnwick {

Label::Label(ControlKey, Form& form, std::string name, int index)
    : Control(form, ControlKind::kLabel, std::move(name), index) {}

// Assigns through the kCaption Field, the same table entry AddProperties reflects.
void Label::SetCaption(std::string caption) {
  Set(kCaption, std::move(caption));
}

void Label::SetAlignment(int alignment) {
  Set(kAlignment, alignment);
}

// Reflects Caption and then Alignment, in the order of kFields.
void Label::AddProperties(std::vector<Property>& out) const {
  ReflectFields(*this, kFields, out);
}

}  // namespace tarnwick
