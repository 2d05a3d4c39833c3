// A host that asks nobody anything: the benchmarked roads show no dialog.
#pragma once

#include <string>

#include "ui/host.h"

namespace tarnwick::bench {

class QuietHost : public Host {
 public:
  // Forms join `loop` (none: they stand on their own).
  explicit QuietHost(EventLoop* loop = nullptr) : loop_(loop) {}
  EventLoop* Loop() const override { return loop_; }
  void ShowModal(Form&) override {}
  MsgBoxResult ShowMsgBox(const std::string&, int, const std::string&) override { return kVbOk; }
  std::string OpenFileDialog(const FileDialogOptions&) override { return ""; }
  std::string SaveFileDialog(const FileDialogOptions&) override { return ""; }
  void RaiseOpenNewWindow(const std::string&, const std::string&, const std::string&) override {}
  void CloseBrowserWindow() override {}
  bool ShellOpen(const std::string&) override { return false; }
  void Wait(int) override {}

 private:
  EventLoop* loop_;
};

}  // namespace tarnwick::bench
