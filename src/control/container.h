// What the control needs from the page that holds it: the page's address, the window
// hierarchy it sits in, and a place to announce property changes.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

class Container {
 public:
  virtual ~Container() = default;
  // The URL of the hosting document.
  virtual std::string DocumentUrl() const = 0;
  // The control's own window; 0 before it has one.
  virtual long ControlWindow() const = 0;
  // The container's window (the one that holds the control).
  virtual long ContainerWindow() const = 0;
  // The parent of a window; 0 for a top-level window or an unknown one.
  virtual long ParentWindow(long window) const = 0;
  // A property of the control changed (property let).
  virtual void PropertyChanged(std::string_view /*name*/) {}
};

}  // namespace tarnwick
