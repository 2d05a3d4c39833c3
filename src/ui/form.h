// A form: the window that owns named child controls (control arrays by index), its own
// caption, visibility and geometry, the focus, the Load/Activate/Unload hooks, a version
// stamp on every change, a read-only reflection for front ends and the delivery of user
// events by control name. Form classes (MainForm, Login …) derive from it, add their
// controls in the constructor and bind the controls' hooks to their handlers.
//
// A form and its controls are not thread-safe: they live on the thread of their event loop
// (other threads Post there and read snapshots, see form_snapshot.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ui/control.h"
#include "ui/geometry.h"
#include "ui/property.h"
#include "ui/user_event.h"
#include "ui/version_counter.h"

namespace tarnwick {

class Button;
class EventLoop;

using UnloadHook = std::function<void(int& cancel)>;
using PropertyObserver = std::function<void(const Control* control, std::string_view property)>;

class Form : public Placed {
 public:
  // The form joins `loop` (its timers tick there and it shares the loop's version
  // counter); a form without a loop has no timers running and counts its own versions.
  Form(std::string name, EventLoop* loop);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }

  // Adds a control; a name is either one control or an array of distinct indexes.
  // Throws std::logic_error on a duplicate.
  template <class T>
  T& Add(std::string name, int index = kNoIndex) {
    auto control = std::make_unique<T>(ControlKey(), *this, std::move(name), index);
    T& added = *control;
    Adopt(std::move(control));
    return added;
  }
  // The control, or nullptr.
  Control* Find(std::string_view name, int index = kNoIndex) const;
  // The control as its kind; throws std::out_of_range when missing or of another kind.
  template <class T>
  T& Get(std::string_view name, int index = kNoIndex) const {
    T* control = dynamic_cast<T*>(Find(name, index));
    if (!control) throw std::out_of_range(MissingText(name, index));
    return *control;
  }
  // The elements of a control array in index order.
  std::vector<Control*> Array(std::string_view name) const;
  // Every control in the order added.
  std::vector<Control*> Controls() const;
  // The same one at a time: controls are only ever added, so a control keeps its place.
  size_t ControlCount() const { return controls_.size(); }
  const Control& ControlAt(size_t i) const { return *controls_[i]; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Visible() const { return visible_; }
  // The form's pointer covers its controls' (the hourglass during an exchange).
  int MousePointer() const { return mouse_pointer_; }
  void SetMousePointer(int pointer);
  long BackColor() const { return back_color_; }
  void SetBackColor(long color);

  // The buttons that Enter and Escape press (Button::SetDefault / SetCancel), or nullptr.
  Button* DefaultButton() const;
  Button* CancelButton() const;

  Control* ActiveControl() const { return active_; }
  // See Control::SetFocus.
  bool SetFocus(Control& control);
  // Gives the focus to the usable control with the lowest TabIndex, as a window that opens
  // does, unless a usable control holds it already. False when no control can take it.
  bool FocusFirst();

  // Lifecycle. Load runs the Load hook once per loading; Show loads, shows and runs the
  // Activate hook; Hide only hides; Unload runs the Unload hook (which may cancel), hides
  // and stops the form's timers until it is loaded again. A form is never destroyed by
  // these: its owner does that.
  void Load();
  void Show();
  void Hide();
  bool Unload();
  bool Loaded() const { return loaded_; }
  // Timers tick from construction until the form is unloaded.
  bool TimersLive() const { return !unloaded_; }
  void OnLoad(EventHook hook) { load_ = std::move(hook); }
  void OnActivate(EventHook hook) { activate_ = std::move(hook); }
  void OnUnload(UnloadHook hook) { unload_ = std::move(hook); }
  // What the window's close box does: by default the form unloads; a dialog with a Cancel
  // button has the close box cancel, as its button does.
  void OnCloseBox(EventHook hook) { close_box_ = std::move(hook); }

  // The latest version stamp on the form or any of its controls.
  uint64_t Version() const { return latest_; }
  // The latest stamp on the form's own properties.
  uint64_t OwnVersion() const { return own_version_; }
  // Controls changed after `version`, in the order added.
  std::vector<const Control*> ChangedSince(uint64_t version) const;
  // Called after every property change (control is nullptr for the form's own); for
  // recorders in tests.
  void OnPropertyChanged(PropertyObserver observer) { observer_ = std::move(observer); }

  // The form's own properties: Caption, Visible, Loaded, geometry, MousePointer, BackColor,
  // ActiveControl (its key, or "").
  std::vector<Property> Properties() const;

  // Performs a user action on a control by name, as a person would: focus moves to a
  // control that is clicked or typed into, a click toggles a check box, a typed key goes
  // through the KeyPress hook before it edits the text, and so on. Never throws for a
  // missing or unavailable control; the result says what happened. Does not know about
  // modal windows above the form: EventLoop::Deliver checks that.
  DeliverResult Deliver(const UserEvent& event);

  EventLoop* Loop() const { return loop_; }
  // Moves the form (and its timers) to another loop, or to none.
  void AttachTo(EventLoop* loop);

 private:
  friend class Control;
  friend class EventLoop;

  void Adopt(std::unique_ptr<Control> control);
  std::string MissingText(std::string_view name, int index) const;
  // Stamps a change; control is nullptr for the form's own property.
  void NoteChange(Control* control, std::string_view property);
  void ReleaseFocus(const Control& control);
  void Stamp(std::string_view property) { NoteChange(nullptr, property); }
  void PlacementChanged(std::string_view property) override { Stamp(property); }
  // Assigns a property and stamps it when the value differs.
  template <class T>
  void Set(const Field<Form, T>& field, std::type_identity_t<T> value) {
    T& held = this->*field.member;
    if (held == value) return;
    held = std::move(value);
    Stamp(field.name);
  }

  std::string name_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::string caption_;
  bool visible_ = false;
  bool loaded_ = false;
  bool unloaded_ = false;
  int mouse_pointer_ = 0;
  long back_color_;
  Control* active_ = nullptr;

  // The form's own properties, each declared once: Properties() lists kState, the geometry,
  // kLook and ActiveControl.
  static constexpr Field<Form, std::string> kCaption{"Caption", &Form::caption_};
  static constexpr Field<Form, bool> kVisible{"Visible", &Form::visible_};
  static constexpr Field<Form, bool> kLoaded{"Loaded", &Form::loaded_};
  static constexpr Field<Form, int> kMousePointer{"MousePointer", &Form::mouse_pointer_};
  static constexpr Field<Form, long> kBackColor{"BackColor", &Form::back_color_};
  // Reflected as the active control's key, or "".
  static constexpr Field<Form, Control*> kActiveControl{"ActiveControl", &Form::active_};
  static constexpr std::tuple kState{kCaption, kVisible, kLoaded};
  static constexpr std::tuple kLook{kMousePointer, kBackColor};

  EventHook load_;
  EventHook activate_;
  UnloadHook unload_;
  EventHook close_box_;
  PropertyObserver observer_;

  VersionCounter own_counter_;
  VersionCounter* counter_ = &own_counter_;
  uint64_t own_version_ = 0;
  uint64_t latest_ = 0;
  EventLoop* loop_ = nullptr;
};

}  // namespace tarnwick
