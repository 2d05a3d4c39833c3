// What combo boxes and list boxes share: the items, a number kept with each item
// (ItemData) and the selected index. Setting ListIndex to another item fires Click.
#pragma once

#include <string>
#include <vector>

#include "support/control_error.h"
#include "ui/control.h"

namespace tarnwick {

class ListControl : public Control {
 public:
  // Appends, or inserts before `position`; ItemData of the new item is 0.
  void AddItem(std::string item, int position = -1);
  void RemoveItem(int position);
  // Empties the list; the selection goes with it (no Click).
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  // The item text, or "" outside the list.
  std::string List(int position) const;
  void SetList(int position, std::string item);
  const std::vector<std::string>& Items() const { return items_; }
  long ItemData(int position) const;
  void SetItemData(int position, long data);

  // -1 when nothing is selected.
  int ListIndex() const { return list_index_; }
  // -1 clears the selection; anything else outside the list raises error 380.
  void SetListIndex(int position);
  // The user picked an item: selects it and fires Click even when it was already selected.
  void UserSelect(int position);

  bool Focusable() const override { return true; }

 protected:
  ListControl(Form& form, ControlKind kind, std::string name, int index);
  void AddProperties(std::vector<Property>& out) const override;
  // Called after the selection moved (the combo keeps its text with it).
  virtual void SelectionChanged() {}
  // Moves the selection without Click (an editable combo following its typed text).
  void SelectQuietly(int position);

 private:
  void CheckPosition(int position, bool allow_end) const;

  std::vector<std::string> items_;
  std::vector<long> item_data_;
  int list_index_ = -1;

  static constexpr Field<ListControl, std::vector<std::string>> kList{"List", &ListControl::items_};
  static constexpr Field<ListControl, int> kListIndex{"ListIndex", &ListControl::list_index_};
  static constexpr std::tuple kFields{kList, kListIndex};
};

}  // namespace tarnwick
