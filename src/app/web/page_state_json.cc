// Writing snapshots and notices for the page.
#include "app/web/page_state_json.h"

#include <fmt/format.h>

#include <cmath>

#include "ui/colors.h"
#include "ui/msg_box.h"

namespace tarnwick::web {
namespace {

using nlohmann::json;

// Names ending in "Color" (for example "BackColor") go out through CssColor. Other whole numbers
// below 9e15 in magnitude go out as integers, so 3.0 is sent as 3 while 2.5 stays 2.5. Flags, text
// and string lists pass through as they are.
json ValueJson(std::string_view name, const PropertyValue& value) {
  if (const auto* number = std::get_if<double>(&value)) {
    // Colour numbers (system colours among them) reach the page already resolved.
    if (name.ends_with("Color")) return CssColor(static_cast<long>(*number));
    double whole = 0;
    // modf returns the fractional part, so this is true only for whole numbers. The magnitude
    // bound keeps the int64_t cast in range.
    if (std::modf(*number, &whole) == 0.0 && std::fabs(whole) < 9e15) {
      return static_cast<int64_t>(whole);
    }
    return *number;
  }
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<std::vector<std::string>>(value);
}

// Properties are keyed by name, so a name that appears twice keeps the value of its last
// occurrence.
json PropertiesJson(const std::vector<Property>& properties) {
  json out = json::object();
  for (const Property& property : properties) {
    out[std::string(property.name)] = ValueJson(property.name, property.value);
  }
  return out;
}

// MsgBoxIcon picks the icon out of the box flags. Flags with no icon, or an icon not listed here,
// give "" so the page still gets a string.
std::string_view IconName(int flags) {
  switch (MsgBoxIcon(flags)) {
    case kVbCritical:
      return "critical";
    case kVbQuestion:
      return "question";
    case kVbExclamation:
      return "exclamation";
    case kVbInformation:
      return "information";
    default:
      return "";
  }
}

// Each button carries its answer as an int. "default" and "dismiss" use the same numbering, so
// they can be matched against a button's "answer".
json BoxJson(const OpenMsgBox& box) {
  json buttons = json::array();
  for (MsgBoxResult answer : MsgBoxButtons(box.flags)) {
    buttons.push_back({{"answer", static_cast<int>(answer)},
                       {"caption", std::string(MsgBoxButtonCaption(answer))}});
  }
  return {{"id", box.id},
          {"title", box.title},
          {"text", box.text},
          {"icon", std::string(IconName(box.flags))},
          {"buttons", std::move(buttons)},
          {"default", static_cast<int>(MsgBoxDefaultAnswer(box.flags))},
          {"dismiss", static_cast<int>(MsgBoxDismissAnswer(box.flags))}};
}

}  // namespace

// With since 0 every control and every form's properties are included. Otherwise only controls
// changed after since, and form properties only when own_version is newer. The modal stack and
// open boxes always go out whole.
json SnapshotJson(const PublishedState& state, uint64_t since) {
  json forms = json::array();
  for (const auto& form : state.snapshot->forms) {
    json controls = json::array();
    for (const ControlSnapshot* control : form->ChangedSince(since)) {
      controls.push_back({{"key", ControlKeyOf(control->name, control->index)},
                          {"name", control->name},
                          {"index", control->index},
                          {"kind", std::string(KindName(control->kind))},
                          {"version", control->version},
                          {"props", PropertiesJson(control->properties)}});
    }
    json entry = {{"name", form->name}, {"version", form->version}};
    // Every form is named, so the page learns which came and went; its own properties only
    // when they changed after the page's version.
    if (since == 0 || form->own_version > since) entry["props"] = PropertiesJson(*form->properties);
    entry["controls"] = std::move(controls);
    forms.push_back(std::move(entry));
  }
  json boxes = json::array();
  for (const OpenMsgBox& box : state.boxes) boxes.push_back(BoxJson(box));
  // "since" echoes the argument, so a full snapshot (0) can be told from a partial one.
  return {{"version", state.snapshot->version},
          {"since", since},
          {"applied", state.applied},
          {"forms", std::move(forms)},
          {"modal", state.snapshot->modal_stack},
          {"boxes", std::move(boxes)}};
}

// Each notice field is copied under its own key; "seq" is the notice's sequence number.
json NoticeJson(const PageNotice& notice) {
  return {{"seq", notice.seq},
          {"kind", notice.kind},
          {"path", notice.path},
          {"name", notice.name},
          {"options", notice.options}};
}

}  // namespace tarnwick::web
