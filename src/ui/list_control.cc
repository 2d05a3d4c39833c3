// Items, item data and selection of list controls.
#include "ui/list_control.h"

#include "support/control_error.h"

namespace tarnwick {

ListControl::ListControl(Form& form, ControlKind kind, std::string name, int index)
    : Control(form, kind, std::move(name), index) {}

// allow_end admits position == ListCount(), the append slot. With 3 items, AddItem accepts 0 to 3,
// while removal and item access accept only 0 to 2.
void ListControl::CheckPosition(int position, bool allow_end) const {
  int limit = ListCount() + (allow_end ? 1 : 0);
  if (position < 0 || position >= limit) {
    throw ControlError(kErrInvalidArrayIndex, "Invalid property array index", Key());
  }
}

void ListControl::AddItem(std::string item, int position) {
  // Any negative position appends, so AddItem(x, -5) acts like AddItem(x).
  if (position < 0) position = ListCount();
  CheckPosition(position, true);
  items_.insert(items_.begin() + position, std::move(item));
  // item_data_ stays parallel to items_: each insert and erase touches both at the same position.
  item_data_.insert(item_data_.begin() + position, 0);
  // The selected item keeps its selection when an item goes in before it.
  if (list_index_ >= position) ++list_index_;
  Changed(kList.name);
}

void ListControl::RemoveItem(int position) {
  CheckPosition(position, false);
  items_.erase(items_.begin() + position);
  item_data_.erase(item_data_.begin() + position);
  // Removing the selected item clears the selection and calls SelectionChanged, but fires no
  // Click. A selection after the removed item shifts down by one.
  if (list_index_ == position) {
    list_index_ = -1;
    SelectionChanged();
  } else if (list_index_ > position) {
    --list_index_;
  }
  Changed(kList.name);
}

void ListControl::Clear() {
  // An already empty list with no selection returns here, so no notifications go out.
  if (items_.empty() && list_index_ == -1) return;
  items_.clear();
  item_data_.clear();
  list_index_ = -1;
  SelectionChanged();
  Changed(kList.name);
}

std::string ListControl::List(int position) const {
  if (position < 0 || position >= ListCount()) return "";
  return items_[position];
}

void ListControl::SetList(int position, std::string item) {
  CheckPosition(position, false);
  if (items_[position] == item) return;
  items_[position] = std::move(item);
  // Rewriting the selected item's text calls SelectionChanged so a subclass that shows the
  // selection can follow it.
  if (position == list_index_) SelectionChanged();
  Changed(kList.name);
}

long ListControl::ItemData(int position) const {
  CheckPosition(position, false);
  return item_data_[position];
}

void ListControl::SetItemData(int position, long data) {
  CheckPosition(position, false);
  item_data_[position] = data;
}

// Unlike List(), an out-of-range index throws. An unchanged index returns before SelectionChanged,
// Changed and Click.
void ListControl::SetListIndex(int position) {
  if (position < -1 || position >= ListCount()) {
    throw ControlError(kErrInvalidPropertyValue, "Invalid property value", Key());
  }
  if (position == list_index_) return;
  list_index_ = position;
  SelectionChanged();
  Changed(kListIndex.name);
  RaiseClick();
}

void ListControl::SelectQuietly(int position) {
  if (position == list_index_) return;
  list_index_ = position;
  SelectionChanged();
  Changed(kListIndex.name);
}

void ListControl::UserSelect(int position) {
  if (position == list_index_) {
    RaiseClick();
  } else {
    // A new pick goes through SetListIndex, which fires Click itself, so Click fires once in
    // either branch.
    SetListIndex(position);
  }
}

void ListControl::AddProperties(std::vector<Property>& out) const {
  ReflectFields(*this, kFields, out);
}

}  // namespace tarnwick
