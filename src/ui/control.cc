// The shared properties, focus and hooks of controls.
#include "ui/control.h"

#include <fmt/format.h>

#include <stdexcept>

#include "ui/colors.h"
#include "ui/form.h"
#include "ui/frame.h"

namespace tarnwick {

std::string_view KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      return "Label";
    case ControlKind::kButton:
      return "Button";
    case ControlKind::kTextBox:
      return "TextBox";
    case ControlKind::kComboBox:
      return "ComboBox";
    case ControlKind::kListBox:
      return "ListBox";
    case ControlKind::kCheckBox:
      return "CheckBox";
    case ControlKind::kOptionButton:
      return "OptionButton";
    case ControlKind::kFrame:
      return "Frame";
    case ControlKind::kTimer:
      return "Timer";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

Control::Control(Form& form, ControlKind kind, std::string name, int index)
    : Placed({0, 0, 1215, 375}), form_(form), kind_(kind), name_(std::move(name)), index_(index) {
  // Edit fields are drawn as windows, everything else as button faces.
  bool field = kind == ControlKind::kTextBox || kind == ControlKind::kComboBox ||
               kind == ControlKind::kListBox;
  // Text boxes, combo boxes and list boxes take window colours; every other kind takes button
  // colours. These are system colour numbers, resolved only when drawn.
  fore_color_ = field ? kColorWindowText : kColorButtonText;
  back_color_ = field ? kColorWindowBackground : kColorButtonFace;
}

Control::~Control() = default;

std::string ControlKeyOf(std::string_view name, int index) {
  // For example, name "lblCC" with index 2 gives "lblCC(2)", and kNoIndex gives "lblCC".
  return index == kNoIndex ? std::string(name) : fmt::format("{}({})", name, index);
}

std::string Control::Key() const {
  return ControlKeyOf(name_, index_);
}

void Control::SetVisible(bool visible) {
  Set(kVisible, visible);
}

void Control::SetEnabled(bool enabled) {
  // EnabledChanged runs only when the value really changed, so a repeated SetEnabled does not make
  // a timer reschedule.
  if (Set(kEnabled, enabled)) EnabledChanged();
}

bool Control::Shown() const {
  // Recurses up the chain of frames, so hiding one frame hides everything nested in it without
  // touching their own Visible.
  return visible_ && (!container_ || container_->Shown());
}

bool Control::Usable() const {
  return visible_ && enabled_ && (!container_ || container_->Usable());
}

void Control::SetForeColor(long color) {
  Set(kForeColor, color);
}
void Control::SetBackColor(long color) {
  Set(kBackColor, color);
}
void Control::SetFontSize(double points) {
  Set(kFontSize, points);
}
void Control::SetFontBold(bool bold) {
  Set(kFontBold, bold);
}
void Control::SetFontUnderline(bool underline) {
  Set(kFontUnderline, underline);
}
void Control::SetToolTipText(std::string text) {
  Set(kToolTipText, std::move(text));
}
void Control::SetTabIndex(int index) {
  Set(kTabIndex, index);
}
void Control::SetMousePointer(int pointer) {
  Set(kMousePointer, pointer);
}
void Control::SetMouseIcon(std::string cursor_name) {
  Set(kMouseIcon, std::move(cursor_name));
}

void Control::SetContainer(Frame* frame) {
  // A null frame is allowed and puts the control back on the form itself.
  if (frame && &frame->Parent() != &form_) {
    throw std::logic_error(fmt::format("{} cannot sit in a frame of another form", Key()));
  }
  // A frame may not end up inside itself.
  for (const Control* outer = frame; outer; outer = outer->Container()) {
    // Starting at the new frame and climbing its containers catches indirect cycles. For example,
    // if frame A holds B, then B.SetContainer(A) is fine, but A.SetContainer(B) climbs B, then A,
    // which is this, and throws. Both checks run before Set, so a refused call changes nothing.
    if (outer == this) throw std::logic_error(fmt::format("{} cannot contain itself", Key()));
  }
  Set(kContainer, frame);
}

bool Control::SetFocus() {
  // The form decides whether the control can take the focus and runs the LostFocus and GotFocus
  // hooks.
  return form_.SetFocus(*this);
}

void Control::RaiseClick() {
  if (click_) click_();
}

void Control::RaiseDblClick() {
  if (dbl_click_) dbl_click_();
}

void Control::RaiseGotFocus() {
  if (got_focus_) got_focus_();
}

void Control::RaiseLostFocus() {
  if (lost_focus_) lost_focus_();
}

void Control::RaiseKeyPress(int& key_ascii) {
  if (key_press_) key_press_(key_ascii);
}

std::vector<Property> Control::Properties() const {
  std::vector<std::string_view> events;
  events.reserve(8);
  // The event names are collected first so they can be joined into one "Events" entry, which is an
  // empty string when no hook is bound.
  AddEventNames(events);
  // Room for the properties of every kind at once: the reflection runs on every change.
  std::vector<Property> out;
  out.reserve(32);
  ReflectFields(*this, kState, out);
  ReflectGeometry(out);
  ReflectFields(*this, kLook, out);
  // The container is listed by its key, or by an empty string when the control sits on the form.
  out.push_back({kContainer.name, container_ ? container_->Key() : std::string()});
  out.push_back({"Events", fmt::format("{}", fmt::join(events, " "))});
  // Kind-specific entries always come last, after the shared ones.
  AddProperties(out);
  return out;
}

void Control::AddProperties(std::vector<Property>& /*out*/) const {}

void Control::AddEventNames(std::vector<std::string_view>& out) const {
  // The order is fixed: Click, DblClick, GotFocus, LostFocus, KeyPress. Overrides call this first,
  // so extra names such as Change follow these.
  if (click_) out.push_back("Click");
  if (dbl_click_) out.push_back("DblClick");
  if (got_focus_) out.push_back("GotFocus");
  if (lost_focus_) out.push_back("LostFocus");
  if (key_press_) out.push_back("KeyPress");
}

void Control::Changed(std::string_view property) {
  // Every stamped change goes through the form, passing this control and the property name.
  form_.NoteChange(this, property);
}

}  // namespace tarnwick
