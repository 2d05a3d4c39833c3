// The host of tests: it answers message boxes, modal forms and file dialogs from a script
// the test gives beforehand, records everything a form asked of it, and never sleeps.
// Anything the script did not foresee (a message box nobody expected, a modal form with
// no script, a dialog that is still open after its script) is a failure: it is recorded
// and thrown as TestScriptError, and every later call throws again, so the test ends with
// the first surprise named instead of hanging. What the script still expects when the host
// goes (a message box that never came) fails the test too.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/host.h"
#include "ui/user_event.h"

namespace tarnwick {

class EventLoop;

class TestScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A script step that acts on a modal form while it is up.
using ModalAction = std::function<void(Form& form)>;

class TestHost : public Host {
 public:
  struct MsgBoxCall {
    std::string text;
    int flags;
    std::string title;
    MsgBoxResult answer;
  };
  struct WindowCall {
    std::string path;
    std::string name;
    std::string options;
  };
  struct FileDialogCall {
    bool save;
    FileDialogOptions options;
    std::string answer;
  };

  // Forms made for this host join `loop`, and modal forms run their script under its modal
  // rules; without a loop, forms have no timers and a modal script runs at once.
  TestHost() : TestHost(nullptr) {}
  explicit TestHost(EventLoop* loop);
  // A test failure naming the steps of the script nothing used, unless the script already
  // failed (then the first failure is what counts).
  ~TestHost() override;
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // The next message box must contain `text_contains` (if not empty) and have `answer` as
  // a button; `while_open` runs while it is up (e.g. to let time pass).
  TestHost& ExpectMsgBox(MsgBoxResult answer, std::string text_contains = "",
                         std::function<void()> while_open = {});
  // Any box containing `text_contains` gets `answer`, as often as it comes.
  TestHost& AlwaysAnswer(std::string text_contains, MsgBoxResult answer);
  // The next modal form must be `form_name`; `action` works it and must close it.
  TestHost& ExpectModal(std::string form_name, ModalAction action);
  // Every modal form of that name gets `action`.
  TestHost& AlwaysModal(std::string form_name, ModalAction action);
  // The next open/save file dialog answers this path ("" to cancel); `while_open` runs while
  // it is up.
  TestHost& ExpectOpenFile(std::string path, std::function<void()> while_open = {});
  TestHost& ExpectSaveFile(std::string path, std::function<void()> while_open = {});
  // The control's page goes: from now on Closed() is true (call it from a script step, as
  // the page going ends the form, box or dialog up then).
  void ClosePage();
  // Records every Caption or Text change of the control in the journal ("lblStatus:
  // Scanning…"), e.g. to follow a status line through a whole exchange.
  void Watch(Form& form, const std::string& control, int index = kNoIndex);

  // Host.
  EventLoop* Loop() const override { return loop_; }
  void ShowModal(Form& form) override;
  MsgBoxResult ShowMsgBox(const std::string& text, int flags, const std::string& title) override;
  std::string OpenFileDialog(const FileDialogOptions& options) override;
  std::string SaveFileDialog(const FileDialogOptions& options) override;
  void RaiseOpenNewWindow(const std::string& path, const std::string& name,
                          const std::string& options) override;
  void CloseBrowserWindow() override;
  bool ShellOpen(const std::string& url) override;
  void Wait(int milliseconds) override;
  void Note(const std::string& line) override;
  bool Closed() const override { return closed_; }

  // What happened, in order.
  const std::vector<MsgBoxCall>& MessageBoxes() const { return boxes_; }
  const std::vector<std::string>& ModalForms() const { return modals_; }
  const std::vector<WindowCall>& OpenedWindows() const { return windows_; }
  int BrowserCloses() const { return browser_closes_; }
  const std::vector<std::string>& ShellOpens() const { return shell_opens_; }
  const std::vector<FileDialogCall>& FileDialogs() const { return file_dialogs_; }
  const std::vector<int>& Waits() const { return waits_; }
  // One line per call and watched change: "MsgBox [title] text", "Modal Login",
  // "Closed Login", "OpenNewWindow path name options", "CloseBrowserWindow",
  // "ShellOpen url", "Wait 300", "OpenFile → path", "lblStatus: text", "Note line".
  const std::vector<std::string>& Journal() const { return journal_; }
  // The failures so far ("" when none), and what the script still expects.
  const std::vector<std::string>& Failures() const { return failures_; }
  std::vector<std::string> Unused() const;
  // Sets what ShellOpen answers (true by default).
  void SetShellOpenResult(bool result) { shell_open_result_ = result; }

  // Delivers one user event through the form's loop (so modal blocking applies); a
  // failure when it does not arrive.
  void Perform(Form& form, const UserEvent& event);
  // A modal script: type each text into its box (replacing the text, as a user does),
  // then click the button.
  struct TypedText {
    std::string control;
    int index;
    std::string text;
  };
  ModalAction TypeAndClick(std::vector<TypedText> texts, std::string button);

 private:
  struct BoxStep {
    MsgBoxResult answer;
    std::string text_contains;
    std::function<void()> while_open;
  };
  struct FileStep {
    std::string path;
    std::function<void()> while_open;
  };
  struct ModalStep {
    std::string form_name;
    ModalAction action;
  };

  [[noreturn]] void Fail(const std::string& message);
  void ThrowIfFailed() const;
  std::string NextFile(bool save, const FileDialogOptions& options);

  EventLoop* loop_;
  std::deque<BoxStep> box_script_;
  std::vector<BoxStep> box_rules_;
  std::deque<ModalStep> modal_script_;
  std::vector<ModalStep> modal_rules_;
  std::deque<FileStep> open_files_;
  std::deque<FileStep> save_files_;
  std::map<Form*, std::vector<std::string>> watched_;

  std::vector<MsgBoxCall> boxes_;
  std::vector<std::string> modals_;
  std::vector<WindowCall> windows_;
  int browser_closes_ = 0;
  std::vector<std::string> shell_opens_;
  std::vector<FileDialogCall> file_dialogs_;
  std::vector<int> waits_;
  std::vector<std::string> journal_;
  std::vector<std::string> failures_;
  bool shell_open_result_ = true;
  bool closed_ = false;
};

}  // namespace tarnwick
