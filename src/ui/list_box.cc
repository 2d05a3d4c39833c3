// List box construction; everything else is shared with the combo box.
#include "ui/list_box.h"

namespace tarnwick {

ListBox::ListBox(ControlKey, Form& form, std::string name, int index)
    : ListControl(form, ControlKind::kListBox, std::move(name), index) {}

}  // namespace tarnwick
