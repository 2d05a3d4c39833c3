// A combo box. Every combo of this system is a drop-down list (the default style): its Text
// is the selected item and setting Text selects the matching item. The editable style
// keeps a free text that fires Change.
#pragma once

#include "ui/list_control.h"

namespace tarnwick {

inline constexpr int kComboDropdown = 0;  // editable text with a list
inline constexpr int kComboSimple = 1;
inline constexpr int kComboDropdownList = 2;

class ComboBox : public ListControl {
 public:
  ComboBox(ControlKey, Form& form, std::string name, int index);

  int Style() const { return style_; }
  void SetStyle(int style);
  bool Editable() const { return style_ != kComboDropdownList; }

  std::string Text() const;
  // Drop-down list: selects the first item equal to the text regardless of letter case
  // (firing Click when the selection moves) and returns false, changing nothing, when no
  // item matches. Editable: sets the text (Change fires) and the index of an item equal to
  // it, or -1, without Click.
  bool SetText(std::string text);

  void OnChange(EventHook hook) { change_ = std::move(hook); }
  void RaiseChange();
  // The user typed into an editable combo.
  void UserReplace(std::string text);

 protected:
  void AddProperties(std::vector<Property>& out) const override;
  void AddEventNames(std::vector<std::string_view>& out) const override;
  void SelectionChanged() override;

 private:
  int style_ = kComboDropdownList;
  std::string text_;  // editable styles only
  EventHook change_;

  static constexpr Field<ComboBox, int> kStyle{"Style", &ComboBox::style_};
  // Reflected as Text(): a drop-down list shows its selected item.
  static constexpr Field<ComboBox, std::string> kText{"Text", &ComboBox::text_};
  static constexpr std::tuple kFields{kStyle};
};

}  // namespace tarnwick
