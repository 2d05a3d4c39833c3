// Construction and naming of user events and their outcomes.
#include "ui/user_event.h"

#include <array>
#include <utility>

namespace tarnwick {
namespace {

// Both UserEventTypeName and ParseUserEventType scan this table, so the name sent for a type is
// the name parsed back. A type left out of it is named "?", and a name left out of it parses to
// nullopt.
constexpr std::array<std::pair<UserEventType, std::string_view>, 8> kTypeNames = {{
    {UserEventType::kClick, "click"},
    {UserEventType::kDblClick, "dblclick"},
    {UserEventType::kChange, "change"},
    {UserEventType::kKeyPress, "key"},
    {UserEventType::kDelete, "delete"},
    {UserEventType::kSelect, "select"},
    {UserEventType::kFocus, "focus"},
    {UserEventType::kClose, "close"},
}};

// This is the common base of the factories below. Fields it does not set keep the struct's
// defaults: text is empty, key is 0, and list_index, caret and sel_start are -1.
UserEvent Make(UserEventType type, std::string control, int index) {
  UserEvent event;
  event.type = type;
  event.control = std::move(control);
  event.index = index;
  return event;
}

}  // namespace

UserEvent UserEvent::Click(std::string control, int index) {
  return Make(UserEventType::kClick, std::move(control), index);
}

UserEvent UserEvent::DblClick(std::string control, int index) {
  return Make(UserEventType::kDblClick, std::move(control), index);
}

// Only text is added here. caret stays at -1, so the caret lands after the new text.
UserEvent UserEvent::Change(std::string control, std::string text, int index) {
  UserEvent event = Make(UserEventType::kChange, std::move(control), index);
  event.text = std::move(text);
  return event;
}

UserEvent UserEvent::KeyPress(std::string control, int key, int index) {
  UserEvent event = Make(UserEventType::kKeyPress, std::move(control), index);
  event.key = key;
  return event;
}

UserEvent UserEvent::Delete(std::string control, int index) {
  return Make(UserEventType::kDelete, std::move(control), index);
}

// At copies the whole event and then replaces only the selection, so it chains onto a factory. For
// example, KeyPress("txt", 8).At(2, 3) is a Backspace acting on the three characters from position
// 2.
UserEvent UserEvent::At(int start, int length) const {
  UserEvent event = *this;
  event.sel_start = start;
  event.sel_length = length;
  return event;
}

// list_index is stored unchecked here. An index out of range shows up only when the event is
// delivered.
UserEvent UserEvent::Select(std::string control, int list_index, int index) {
  UserEvent event = Make(UserEventType::kSelect, std::move(control), index);
  event.list_index = list_index;
  return event;
}

UserEvent UserEvent::Focus(std::string control, int index) {
  return Make(UserEventType::kFocus, std::move(control), index);
}

// Close names no control, and the empty name means the form itself. It carries kNoIndex because a
// form has no index.
UserEvent UserEvent::Close() {
  return Make(UserEventType::kClose, "", kNoIndex);
}

std::string_view UserEventTypeName(UserEventType type) {
  for (const auto& [known, name] : kTypeNames) {
    if (known == type) return name;
  }
  return "?";
}

// The match is exact and case-sensitive, so "Click" gives nullopt.
std::optional<UserEventType> ParseUserEventType(std::string_view name) {
  for (const auto& [type, known] : kTypeNames) {
    if (known == name) return type;
  }
  return std::nullopt;
}

std::string_view DeliverResultName(DeliverResult result) {
  switch (result) {
    case DeliverResult::kDone:
      return "done";
    case DeliverResult::kNoForm:
      return "no-form";
    case DeliverResult::kNoControl:
      return "no-control";
    case DeliverResult::kNotApplicable:
      return "not-applicable";
    case DeliverResult::kUnavailable:
      return "unavailable";
    case DeliverResult::kBlocked:
      return "blocked";
    case DeliverResult::kBadArgument:
      return "bad-argument";
  }
  // This is reached only for a value outside the enumerators, such as one made by a cast.
  return "?";
}

}  // namespace tarnwick
