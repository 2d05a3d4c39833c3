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
  return "?";
}

Control::Control(Form& form, ControlKind kind, std::string name, int index)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index) {
  // Edit fields are drawn as windows, everything else as button faces.
  bool field = kind == ControlKind::kTextBox || kind == ControlKind::kComboBox ||
               kind == ControlKind::kListBox;
  fore_color_ = field ? kColorWindowText : kColorButtonText;
  back_color_ = field ? kColorWindowBackground : kColorButtonFace;
}

Control::~Control() = default;

std::string ControlKeyOf(std::string_view name, int index) {
  return index == kNoIndex ? std::string(name) : fmt::format("{}({})", name, index);
}

std::string Control::Key() const {
  return ControlKeyOf(name_, index_);
}

void Control::SetVisible(bool visible) {
  Assign(visible_, visible, "Visible");
}

void Control::SetEnabled(bool enabled) {
  if (Assign(enabled_, enabled, "Enabled")) EnabledChanged();
}

bool Control::Shown() const {
  return visible_ && (!container_ || container_->Shown());
}

bool Control::Usable() const {
  return visible_ && enabled_ && (!container_ || container_->Usable());
}

void Control::SetLeft(long twips) {
  Assign(left_, twips, "Left");
}
void Control::SetTop(long twips) {
  Assign(top_, twips, "Top");
}
void Control::SetWidth(long twips) {
  Assign(width_, twips, "Width");
}
void Control::SetHeight(long twips) {
  Assign(height_, twips, "Height");
}

void Control::Move(long left, long top, long width, long height) {
  SetLeft(left);
  SetTop(top);
  SetWidth(width);
  SetHeight(height);
}

void Control::SetForeColor(long color) {
  Assign(fore_color_, color, "ForeColor");
}
void Control::SetBackColor(long color) {
  Assign(back_color_, color, "BackColor");
}
void Control::SetFontSize(double points) {
  Assign(font_size_, points, "FontSize");
}
void Control::SetFontBold(bool bold) {
  Assign(font_bold_, bold, "FontBold");
}
void Control::SetFontUnderline(bool underline) {
  Assign(font_underline_, underline, "FontUnderline");
}
void Control::SetToolTipText(std::string text) {
  Assign(tool_tip_, std::move(text), "ToolTipText");
}
void Control::SetTabIndex(int index) {
  Assign(tab_index_, index, "TabIndex");
}
void Control::SetMousePointer(int pointer) {
  Assign(mouse_pointer_, pointer, "MousePointer");
}
void Control::SetMouseIcon(std::string cursor_name) {
  Assign(mouse_icon_, std::move(cursor_name), "MouseIcon");
}

void Control::SetContainer(Frame* frame) {
  if (frame && &frame->Parent() != &form_) {
    throw std::logic_error(fmt::format("{} cannot sit in a frame of another form", Key()));
  }
  // A frame may not end up inside itself.
  for (const Control* outer = frame; outer; outer = outer->Container()) {
    if (outer == this) throw std::logic_error(fmt::format("{} cannot contain itself", Key()));
  }
  Assign(container_, frame, "Container");
}

bool Control::SetFocus() {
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
  AddEventNames(events);
  std::vector<Property> out = {
      {"Visible", visible_},
      {"Enabled", enabled_},
      {"Left", static_cast<double>(left_)},
      {"Top", static_cast<double>(top_)},
      {"Width", static_cast<double>(width_)},
      {"Height", static_cast<double>(height_)},
      {"ForeColor", static_cast<double>(fore_color_)},
      {"BackColor", static_cast<double>(back_color_)},
      {"FontSize", font_size_},
      {"FontBold", font_bold_},
      {"FontUnderline", font_underline_},
      {"ToolTipText", tool_tip_},
      {"TabIndex", static_cast<double>(tab_index_)},
      {"MousePointer", static_cast<double>(mouse_pointer_)},
      {"MouseIcon", mouse_icon_},
      {"Container", container_ ? container_->Key() : std::string()},
      {"Events", fmt::format("{}", fmt::join(events, " "))},
  };
  AddProperties(out);
  return out;
}

void Control::AddProperties(std::vector<Property>& /*out*/) const {}

void Control::AddEventNames(std::vector<std::string_view>& out) const {
  if (click_) out.push_back("Click");
  if (dbl_click_) out.push_back("DblClick");
  if (got_focus_) out.push_back("GotFocus");
  if (lost_focus_) out.push_back("LostFocus");
  if (key_press_) out.push_back("KeyPress");
}

void Control::Changed(std::string_view property) {
  form_.NoteChange(this, property);
}

}  // namespace tarnwick
