// Combo box text and selection.
#include "ui/combo_box.h"

#include "support/ascii_text.h"

namespace tarnwick {

ComboBox::ComboBox(ControlKey, Form& form, std::string name, int index)
    : ListControl(form, ControlKind::kComboBox, std::move(name), index) {}

void ComboBox::SetStyle(int style) {
  Assign(style_, style, "Style");
}

std::string ComboBox::Text() const {
  return Editable() ? text_ : List(ListIndex());
}

bool ComboBox::SetText(std::string text) {
  if (!Editable()) {
    for (int i = 0; i < ListCount(); ++i) {
      if (EqualNoCase(List(i), text)) {
        SetListIndex(i);
        return true;
      }
    }
    return false;
  }
  UserReplace(std::move(text));
  return true;
}

void ComboBox::RaiseChange() {
  if (change_) change_();
}

void ComboBox::UserReplace(std::string text) {
  if (!Assign(text_, std::move(text), "Text")) return;
  // The list follows the text without a Click, as typing does.
  int match = -1;
  for (int i = 0; i < ListCount() && match < 0; ++i) {
    if (List(i) == text_) match = i;
  }
  SelectQuietly(match);
  RaiseChange();
}

void ComboBox::SelectionChanged() {
  if (Editable() && ListIndex() >= 0) Assign(text_, List(ListIndex()), "Text");
  if (!Editable()) Changed("Text");
}

void ComboBox::AddProperties(std::vector<Property>& out) const {
  ListControl::AddProperties(out);
  out.push_back({"Text", Text()});
  out.push_back({"Style", static_cast<double>(style_)});
}

void ComboBox::AddEventNames(std::vector<std::string_view>& out) const {
  Control::AddEventNames(out);
  if (change_) out.push_back("Change");
}

}  // namespace tarnwick
