// A user action aimed at a control of a form, as the web host receives it from the page or
// a test script performs it: the one command surface through which people act on forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace tarnwick {

enum class UserEventType {
  kClick,     // button, label, check box (toggles), option button (selects), list (item)
  kDblClick,  // label, list (item)
  kChange,    // text box or editable combo: the whole new text, caret after it or at `caret`
  kKeyPress,  // a typed key (its Windows-1252 code; 8 Backspace, 13 Enter, 27 Escape) to a
              // control or, with no control, to the form (Enter and Escape press its default
              // and cancel buttons)
  kDelete,    // text box: the Delete key (or a cut): the selection, else the character after
              // the caret, goes; no KeyPress, as a Windows text box raises none for it
  kSelect,    // combo or list box: the item the user picked (`list_index`)
  kFocus,     // the user moved into the control
  kClose,     // the window's close box: the form's close-box hook (a dialog's Cancel), else it
              // unloads unless its Unload hook refuses
};

struct UserEvent {
  UserEventType type = UserEventType::kClick;
  std::string control;  // empty: the form itself
  int index = kNoIndex;
  std::string text;     // kChange
  int key = 0;          // kKeyPress
  int list_index = -1;  // kSelect; kClick and kDblClick on a list pick this item first if >= 0
  int caret = -1;       // kChange: caret position in characters, -1 for the end
  // kKeyPress and kDelete on a text box: the selection the person had when they pressed
  // the key (in characters), which the key then acts on; -1 keeps the box's own.
  int sel_start = -1;
  int sel_length = 0;

  static UserEvent Click(std::string control, int index = kNoIndex);
  static UserEvent DblClick(std::string control, int index = kNoIndex);
  static UserEvent Change(std::string control, std::string text, int index = kNoIndex);
  static UserEvent KeyPress(std::string control, int key, int index = kNoIndex);
  static UserEvent Delete(std::string control, int index = kNoIndex);
  // The same event acting on the selection from `start`, `length` characters long.
  UserEvent At(int start, int length) const;
  static UserEvent Select(std::string control, int list_index, int index = kNoIndex);
  static UserEvent Focus(std::string control, int index = kNoIndex);
  static UserEvent Close();
};

// The outcome of delivering an event. Anything but kDone left the form untouched.
enum class DeliverResult {
  kDone,
  kNoForm,         // no open form of that name
  kNoControl,      // no control of that name and index
  kNotApplicable,  // this kind of control takes no such event (or is locked)
  kUnavailable,    // the form is hidden, or the control hidden or disabled
  kBlocked,        // another modal window is above the form
  kBadArgument,    // list index out of range
};

// "click", "dblclick", "change", "key", "delete", "select", "focus", "close": the names on
// the wire.
std::string_view UserEventTypeName(UserEventType type);
std::optional<UserEventType> ParseUserEventType(std::string_view name);
// "done", "no-form", "no-control", "not-applicable", "unavailable", "blocked", "bad-argument".
std::string_view DeliverResultName(DeliverResult result);

}  // namespace tarnwick
