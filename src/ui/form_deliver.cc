// Delivery of user events to a form's controls, with the side effects a person's action
// has: focus moves to the control acted on, clicks toggle and select, keys pass the
// KeyPress hook before they edit (at the selection the person had), Enter and Escape press the
// default and cancel buttons.
#include <fmt/format.h>

#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/combo_box.h"
#include "ui/form.h"
#include "ui/list_box.h"
#include "ui/option_button.h"
#include "ui/text_box.h"

namespace tarnwick {
namespace {

// Moves the focus to a control acted on; false when a LostFocus handler took the control
// out of reach meanwhile.
bool Reach(Control& control) {
  if (control.Focusable()) control.SetFocus();
  return control.Usable();
}

DeliverResult Click(Control& control, int list_index) {
  switch (control.Kind()) {
    case ControlKind::kTimer:
      return DeliverResult::kNotApplicable;
    case ControlKind::kCheckBox:
      if (!Reach(control)) return DeliverResult::kUnavailable;
      static_cast<CheckBox&>(control).UserToggle();
      return DeliverResult::kDone;
    case ControlKind::kOptionButton:
      if (!Reach(control)) return DeliverResult::kUnavailable;
      static_cast<OptionButton&>(control).SetValue(true);
      return DeliverResult::kDone;
    case ControlKind::kComboBox:
    case ControlKind::kListBox: {
      auto& list = static_cast<ListControl&>(control);
      if (list_index >= list.ListCount()) return DeliverResult::kBadArgument;
      if (list_index < 0 && control.Kind() == ControlKind::kComboBox) {
        return DeliverResult::kNotApplicable;
      }
      if (!Reach(control)) return DeliverResult::kUnavailable;
      if (list_index >= 0) {
        list.UserSelect(list_index);
      } else {
        list.RaiseClick();
      }
      return DeliverResult::kDone;
    }
    default:
      if (!Reach(control)) return DeliverResult::kUnavailable;
      control.RaiseClick();
      return DeliverResult::kDone;
  }
}

DeliverResult DblClick(Control& control, int list_index) {
  if (control.Kind() == ControlKind::kTimer || control.Kind() == ControlKind::kButton) {
    return DeliverResult::kNotApplicable;
  }
  if (auto* list = dynamic_cast<ListControl*>(&control)) {
    if (list_index >= list->ListCount()) return DeliverResult::kBadArgument;
    if (!Reach(control)) return DeliverResult::kUnavailable;
    if (list_index >= 0) list->UserSelect(list_index);
  }
  control.RaiseDblClick();
  return DeliverResult::kDone;
}

DeliverResult Change(Control& control, const UserEvent& event) {
  if (auto* box = dynamic_cast<TextBox*>(&control)) {
    if (box->Locked()) return DeliverResult::kNotApplicable;
    if (!Reach(control)) return DeliverResult::kUnavailable;
    box->UserReplace(event.text, event.caret);
    return DeliverResult::kDone;
  }
  if (auto* combo = dynamic_cast<ComboBox*>(&control); combo && combo->Editable()) {
    if (!Reach(control)) return DeliverResult::kUnavailable;
    combo->UserReplace(event.text);
    return DeliverResult::kDone;
  }
  return DeliverResult::kNotApplicable;
}

// Enter and Escape press the default and cancel buttons where they can.
bool PressedButton(Form& form, Control* target, int key) {
  auto* box = dynamic_cast<TextBox*>(target);
  Button* button = nullptr;
  if (key == kKeyEnter && !(box && box->MultiLine())) button = form.DefaultButton();
  if (key == kKeyEscape) button = form.CancelButton();
  if (!button || !button->Usable()) return false;
  button->RaiseClick();
  return true;
}

// The selection the person had when they pressed the key, where the page sent one: what
// the focus hooks selected on the way in gives way to it.
void TakeSelection(TextBox* box, const UserEvent& event) {
  if (box && event.sel_start >= 0) box->UserSelect(event.sel_start, event.sel_length);
}

DeliverResult KeyPress(Form& form, Control* target, const UserEvent& event) {
  int key = event.key;
  if (PressedButton(form, target, key)) return DeliverResult::kDone;
  if (!target) return DeliverResult::kNotApplicable;
  if (target->Kind() == ControlKind::kTimer) return DeliverResult::kNotApplicable;
  if (!Reach(*target)) return DeliverResult::kUnavailable;
  auto* box = dynamic_cast<TextBox*>(target);
  TakeSelection(box, event);
  target->RaiseKeyPress(key);
  if (box && key != 0 && !box->Locked()) box->UserType(key);
  return DeliverResult::kDone;
}

DeliverResult Delete(Control& control, const UserEvent& event) {
  auto* box = dynamic_cast<TextBox*>(&control);
  if (!box || box->Locked()) return DeliverResult::kNotApplicable;
  if (!Reach(control)) return DeliverResult::kUnavailable;
  TakeSelection(box, event);
  box->UserDelete();
  return DeliverResult::kDone;
}

DeliverResult Select(Control& control, int list_index) {
  auto* list = dynamic_cast<ListControl*>(&control);
  if (!list) return DeliverResult::kNotApplicable;
  if (list_index < 0 || list_index >= list->ListCount()) return DeliverResult::kBadArgument;
  if (!Reach(control)) return DeliverResult::kUnavailable;
  list->UserSelect(list_index);
  return DeliverResult::kDone;
}

}  // namespace

DeliverResult Form::Deliver(const UserEvent& event) {
  if (!visible_) return DeliverResult::kUnavailable;
  if (event.type == UserEventType::kClose) {
    if (close_box_) {
      close_box_();
    } else {
      Unload();  // the Unload hook may refuse; the event was still taken
    }
    return DeliverResult::kDone;
  }
  if (event.control.empty()) {
    if (event.type != UserEventType::kKeyPress) return DeliverResult::kNotApplicable;
    return KeyPress(*this, active_, event);
  }
  Control* control = Find(event.control, event.index);
  if (!control) return DeliverResult::kNoControl;
  if (!control->Usable()) return DeliverResult::kUnavailable;
  switch (event.type) {
    case UserEventType::kClick:
      return Click(*control, event.list_index);
    case UserEventType::kDblClick:
      return DblClick(*control, event.list_index);
    case UserEventType::kChange:
      return Change(*control, event);
    case UserEventType::kKeyPress:
      return KeyPress(*this, control, event);
    case UserEventType::kDelete:
      return Delete(*control, event);
    case UserEventType::kSelect:
      return Select(*control, event.list_index);
    case UserEventType::kFocus:
      return SetFocus(*control) ? DeliverResult::kDone : DeliverResult::kNotApplicable;
    case UserEventType::kClose:
      break;
  }
  return DeliverResult::kNotApplicable;
}

}  // namespace tarnwick
