// Combo box text and selection.
#include "ui/combo_box.h"

#include "support/ascii_text.h"

namespace tarnwick {

ComboBox::ComboBox(ControlKey, Form& form, std::string name, int index)
    : ListControl(form, ControlKind::kComboBox, std::move(name), index) {}

void ComboBox::SetStyle(int style) {
  Set(kStyle, style);
}

std::string ComboBox::Text() const {
  // An editable combo shows its own text_, while a drop-down list derives Text from the item at
  // ListIndex.
  return Editable() ? text_ : List(ListIndex());
}

bool ComboBox::SetText(std::string text) {
  if (!Editable()) {
    // The search is case-insensitive and stops at the first match, so with items "Yes" and "YES"
    // the text "yes" selects index 0.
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
  // Unchanged text returns at once, so neither the list nor Change is touched.
  if (!Set(kText, std::move(text))) return;
  // The list follows the text without a Click, as typing does.
  int match = -1;
  for (int i = 0; i < ListCount() && match < 0; ++i) {
    // This match is exact and case-sensitive, unlike SetText's search for drop-down lists.
    if (List(i) == text_) match = i;
  }
  SelectQuietly(match);
  RaiseChange();
}

void ComboBox::SelectionChanged() {
  // In an editable combo, picking an item copies it into the text without firing Change. A
  // drop-down list has no stored text to assign, so its derived Text is stamped by name instead.
  if (Editable() && ListIndex() >= 0) Set(kText, List(ListIndex()));
  if (!Editable()) Changed(kText.name);
}

void ComboBox::AddProperties(std::vector<Property>& out) const {
  ListControl::AddProperties(out);
  // Text is pushed by hand from Text() rather than reflected from text_, which a drop-down list
  // leaves empty.
  out.push_back({kText.name, Text()});
  ReflectFields(*this, kFields, out);
}

void ComboBox::AddEventNames(std::vector<std::string_view>& out) const {
  Control::AddEventNames(out);
  if (change_) out.push_back("Change");
}

}  // namespace tarnwick
