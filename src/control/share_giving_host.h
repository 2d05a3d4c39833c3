// The Host a report's hand-on reaches the person through: while a box, form or dialog waits
// for the person, the answer's share of the workstation's answer budget is given back but for
// the bytes its reports still hold in memory, so a person who takes their time holds up other
// controls' answers no more than the memory they keep; the share is taken back whole before
// the hand-on goes on. Everything else goes to the control's own Host as it is.
#pragma once

#include <string>

#include "platform/answer_gate.h"
#include "ui/host.h"

namespace tarnwick {

// The answer a hand-on works from: its share of the budget (null or empty for a small answer)
// and the bytes of its reports in memory meanwhile.
struct HeldAnswer {
  AnswerGate::Share* share = nullptr;
  std::size_t bytes_in_memory = 0;
};

class ShareGivingHost : public Host {
 public:
  ShareGivingHost(Host& host, HeldAnswer answer) : host_(host), answer_(answer) {}

  EventLoop* Loop() const override { return host_.Loop(); }
  void ShowModal(Form& form) override;
  MsgBoxResult ShowMsgBox(const std::string& text, int flags, const std::string& title) override;
  std::string OpenFileDialog(const FileDialogOptions& options) override;
  std::string SaveFileDialog(const FileDialogOptions& options) override;
  void RaiseOpenNewWindow(const std::string& path, const std::string& name,
                          const std::string& options) override {
    host_.RaiseOpenNewWindow(path, name, options);
  }
  void CloseBrowserWindow() override { host_.CloseBrowserWindow(); }
  bool ShellOpen(const std::string& url) override { return host_.ShellOpen(url); }
  void Wait(int milliseconds) override { host_.Wait(milliseconds); }
  bool Closed() const override { return host_.Closed(); }
  void Note(const std::string& line) override { host_.Note(line); }

 private:
  // Gives the share back until the person has answered, then takes it back (or, when the
  // page went meanwhile, lets it go: the hand-on stops there).
  class Asking {
   public:
    explicit Asking(const ShareGivingHost& host);
    ~Asking();
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

   private:
    const ShareGivingHost& host_;
  };

  Host& host_;
  HeldAnswer answer_;
};

}  // namespace tarnwick
