// A list box: items with a single selection; Click on a pick, DblClick on a double-click.
#pragma once

#include "ui/list_control.h"

namespace tarnwick {

class ListBox : public ListControl {
 public:
  ListBox(ControlKey, Form& form, std::string name, int index);
};

}  // namespace tarnwick
