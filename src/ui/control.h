// The base of every child control of a form: name and index in a control array, the
// properties every kind shares, the container frame, and the user-event hooks that form
// classes bind to their handlers (OKButton_Click …).
//
// Setting a property never fires a hook by itself, except where a form relied on it:
// a text box's Text fires Change, a list's ListIndex and a check box's or option
// button's Value fire Click (each only when the value really changes). Every change
// stamps the form's version counter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/property.h"

namespace tarnwick {

class Form;
class Frame;

enum class ControlKind {
  kLabel,
  kButton,
  kTextBox,
  kComboBox,
  kListBox,
  kCheckBox,
  kOptionButton,
  kFrame,
  kTimer,
};

// "Label", "Button", "TextBox", "ComboBox", "ListBox", "CheckBox", "OptionButton", "Frame",
// "Timer": the kind as the reflection names it.
std::string_view KindName(ControlKind kind);

// The index of a control that is not part of a control array.
inline constexpr int kNoIndex = -1;

// The key of a control: "lblCC(2)" in a control array, the name alone outside one.
std::string ControlKeyOf(std::string_view name, int index);

// Mouse pointers (kPointerCustom shows the cursor named by MouseIcon, e.g. "HAND_CURSOR").
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerArrow = 1;
inline constexpr int kPointerHourglass = 11;
inline constexpr int kPointerCustom = 99;

using EventHook = std::function<void()>;
using KeyPressHook = std::function<void(int& key_ascii)>;

// Only Form makes controls (Form::Add), so every control belongs to exactly one form.
class ControlKey {
  friend class Form;
  ControlKey() = default;
};

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  // "lblCC(2)", or the name alone outside an array.
  std::string Key() const;
  Form& Parent() const { return form_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Visible here and in every enclosing frame.
  bool Shown() const;
  // Shown, and enabled here and in every enclosing frame: the user can reach it.
  bool Usable() const;

  // Position and size in twips, relative to the container.
  long Left() const { return left_; }
  long Top() const { return top_; }
  long Width() const { return width_; }
  long Height() const { return height_; }
  void SetLeft(long twips);
  void SetTop(long twips);
  void SetWidth(long twips);
  void SetHeight(long twips);
  void Move(long left, long top, long width, long height);

  long ForeColor() const { return fore_color_; }
  void SetForeColor(long color);
  long BackColor() const { return back_color_; }
  void SetBackColor(long color);
  double FontSize() const { return font_size_; }
  void SetFontSize(double points);
  bool FontBold() const { return font_bold_; }
  void SetFontBold(bool bold);
  bool FontUnderline() const { return font_underline_; }
  void SetFontUnderline(bool underline);

  const std::string& ToolTipText() const { return tool_tip_; }
  void SetToolTipText(std::string text);
  int TabIndex() const { return tab_index_; }
  void SetTabIndex(int index);
  int MousePointer() const { return mouse_pointer_; }
  void SetMousePointer(int pointer);
  const std::string& MouseIcon() const { return mouse_icon_; }
  void SetMouseIcon(std::string cursor_name);

  // The frame that holds the control, or nullptr for the form itself.
  Frame* Container() const { return container_; }
  void SetContainer(Frame* frame);

  // Text boxes, lists, buttons, check and option buttons take the focus.
  virtual bool Focusable() const { return false; }
  // Moves the focus here (LostFocus on the previous control, then GotFocus). False, and
  // nothing happens, when the control cannot take it.
  bool SetFocus();

  // Hooks the form binds; Raise… runs the hook if there is one.
  void OnClick(EventHook hook) { click_ = std::move(hook); }
  void OnDblClick(EventHook hook) { dbl_click_ = std::move(hook); }
  void OnGotFocus(EventHook hook) { got_focus_ = std::move(hook); }
  void OnLostFocus(EventHook hook) { lost_focus_ = std::move(hook); }
  void OnKeyPress(KeyPressHook hook) { key_press_ = std::move(hook); }
  void RaiseClick();
  void RaiseDblClick();
  void RaiseGotFocus();
  void RaiseLostFocus();
  void RaiseKeyPress(int& key_ascii);

  // Every property, the shared ones first. "Events" lists the bound hooks ("Click Change"),
  // so a front end knows which user actions the form listens to.
  std::vector<Property> Properties() const;
  // The version stamp of the latest change to this control.
  uint64_t Version() const { return version_; }

 protected:
  Control(Form& form, ControlKind kind, std::string name, int index);

  // Each kind appends its own properties and bound hooks.
  virtual void AddProperties(std::vector<Property>& out) const;
  virtual void AddEventNames(std::vector<std::string_view>& out) const;
  // Called after Enabled changed (timers reschedule).
  virtual void EnabledChanged() {}

  // Stamps a change of the named property.
  void Changed(std::string_view property);
  // Assigns and stamps when the value differs; true when it did.
  template <class T>
  bool Assign(T& field, T value, std::string_view property) {
    if (field == value) return false;
    field = std::move(value);
    Changed(property);
    return true;
  }

 private:
  friend class Form;

  Form& form_;
  ControlKind kind_;
  std::string name_;
  int index_;
  uint64_t version_ = 0;

  bool visible_ = true;
  bool enabled_ = true;
  long left_ = 0;
  long top_ = 0;
  long width_ = 1215;
  long height_ = 375;
  long fore_color_;
  long back_color_;
  double font_size_ = 8.25;
  bool font_bold_ = false;
  bool font_underline_ = false;
  std::string tool_tip_;
  int tab_index_ = 0;
  int mouse_pointer_ = kPointerDefault;
  std::string mouse_icon_;
  Frame* container_ = nullptr;

  EventHook click_;
  EventHook dbl_click_;
  EventHook got_focus_;
  EventHook lost_focus_;
  KeyPressHook key_press_;
};

}  // namespace tarnwick
