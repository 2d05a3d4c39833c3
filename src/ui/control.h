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
#include <tuple>
#include <type_traits>
#include <vector>

#include "ui/geometry.h"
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

class Control : public Placed {
 public:
  ~Control() override;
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
  void PlacementChanged(std::string_view property) override { Changed(property); }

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
  // The same for a property declared as a Field of this kind.
  template <class Owner, class T>
  bool Set(const Field<Owner, T>& field, std::type_identity_t<T> value) {
    return Assign(static_cast<Owner&>(*this).*field.member, std::move(value), field.name);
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

  // The shared properties, each declared once: setters assign through them and Properties()
  // lists kState, the geometry, kLook, then Container and Events.
  static constexpr Field<Control, bool> kVisible{"Visible", &Control::visible_};
  static constexpr Field<Control, bool> kEnabled{"Enabled", &Control::enabled_};
  static constexpr Field<Control, long> kForeColor{"ForeColor", &Control::fore_color_};
  static constexpr Field<Control, long> kBackColor{"BackColor", &Control::back_color_};
  static constexpr Field<Control, double> kFontSize{"FontSize", &Control::font_size_};
  static constexpr Field<Control, bool> kFontBold{"FontBold", &Control::font_bold_};
  static constexpr Field<Control, bool> kFontUnderline{"FontUnderline", &Control::font_underline_};
  static constexpr Field<Control, std::string> kToolTipText{"ToolTipText", &Control::tool_tip_};
  static constexpr Field<Control, int> kTabIndex{"TabIndex", &Control::tab_index_};
  static constexpr Field<Control, int> kMousePointer{"MousePointer", &Control::mouse_pointer_};
  static constexpr Field<Control, std::string> kMouseIcon{"MouseIcon", &Control::mouse_icon_};
  static constexpr Field<Control, Frame*> kContainer{"Container", &Control::container_};
  static constexpr std::tuple kState{kVisible, kEnabled};
  static constexpr std::tuple kLook{kForeColor, kBackColor,     kFontSize,
                                    kFontBold,  kFontUnderline, kToolTipText,
                                    kTabIndex,  kMousePointer,  kMouseIcon};

  EventHook click_;
  EventHook dbl_click_;
  EventHook got_focus_;
  EventHook lost_focus_;
  KeyPressHook key_press_;
};

}  // namespace tarnwick
