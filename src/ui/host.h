// Everything a form needs from a person or from the browser around the control goes
// through the Host: modal forms, message boxes, file dialogs, new browser windows,
// closing the browser window, opening a page with the desktop's browser, short pauses.
// The web host serves these to the page; TestHost answers them from a test's script.
// Every call is made on the control instance's loop thread.
#pragma once

#include <string>

#include "ui/file_dialog_options.h"
#include "ui/msg_box.h"

namespace tarnwick {

class EventLoop;
class Form;

class Host {
 public:
  virtual ~Host() = default;

  // The loop of the control instance this host serves: the forms the control makes are
  // made on it (their timers tick there), and ShowModal runs its nested loop there. Null
  // only for forms a test drives by hand.
  virtual EventLoop* Loop() const = 0;

  // Shows the form modally and returns when it is hidden or unloaded. Meanwhile the
  // form's own events and timers run (a nested loop); other forms get no input and their
  // timers' ticks are dropped.
  virtual void ShowModal(Form& form) = 0;
  // A message box; `flags` combine buttons, icon and default button (kVbYesNo |
  // kVbQuestion). An empty title shows kDefaultMsgBoxTitle. Returns the button pressed.
  MsgBoxResult MsgBox(const std::string& text, int flags = kVbOkOnly,
                      const std::string& title = "") {
    return ShowMsgBox(text, flags, title);
  }
  // What each host does for MsgBox (the defaults stay in one place, above).
  virtual MsgBoxResult ShowMsgBox(const std::string& text, int flags, const std::string& title) = 0;
  // File dialogs over the drive map: a Windows path, or "" when cancelled.
  virtual std::string OpenFileDialog(const FileDialogOptions& options) = 0;
  virtual std::string SaveFileDialog(const FileDialogOptions& options) = 0;
  // The control's OpenNewWindow event: the page opens `path` in a window named `name`
  // with the window features `options`.
  virtual void RaiseOpenNewWindow(const std::string& path, const std::string& name,
                                  const std::string& options) = 0;
  // Closes the browser window that holds the control.
  virtual void CloseBrowserWindow() = 0;
  // Opens a document or page with the desktop's "open" action; false when that failed.
  virtual bool ShellOpen(const std::string& url) = 0;
  // A short pause in which the screen may catch up; tests return at once.
  virtual void Wait(int milliseconds) = 0;

  // True once the control's page has gone. A modal form, box or dialog then ends without
  // anybody having answered it: what it returns is no choice, and the caller goes no
  // further on it (ControlClosing).
  virtual bool Closed() const { return false; }

  // A line for whoever watches the agent (the web host's console); optional.
  virtual void Note(const std::string& /*line*/) {}
};

}  // namespace tarnwick
