// The Host of a control instance in the web host. Message boxes, modal forms and file
// dialogs become windows of the page: the page draws them from the snapshots and answers
// through the command endpoint, while the call waits in a nested loop that keeps the forms
// alive. New windows, page opens and closing the browser window reach the page as notices.
// Every call runs on the instance's loop thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/web/host_dialog_fs.h"
#include "ui/event_loop.h"
#include "ui/host.h"

namespace tarnwick::web {

// A message box on the page.
struct OpenMsgBox {
  int id;
  std::string text;
  int flags;
  std::string title;
};

// Something the page is to do once: open a window ("open-window": path, name, options) or
// close itself ("close-browser"). The instance numbers them in order (seq).
struct PageNotice {
  uint64_t seq = 0;
  std::string kind;
  std::string path;
  std::string name;
  std::string options;
};

inline constexpr const char* kNoticeOpenWindow = "open-window";
inline constexpr const char* kNoticeCloseBrowser = "close-browser";

class WebPageHost : public Host {
 public:
  using NoticeSink = std::function<void(PageNotice notice)>;
  using NoteSink = std::function<void(const std::string& line)>;

  // The file dialogs browse `files`.
  WebPageHost(EventLoop& loop, const HostFiles& files, NoticeSink notices, NoteSink notes);

  EventLoop* Loop() const override { return &loop_; }
  void ShowModal(Form& form) override;
  MsgBoxResult ShowMsgBox(const std::string& text, int flags, const std::string& title) override;
  std::string OpenFileDialog(const FileDialogOptions& options) override;
  std::string SaveFileDialog(const FileDialogOptions& options) override;
  void RaiseOpenNewWindow(const std::string& path, const std::string& name,
                          const std::string& options) override;
  void CloseBrowserWindow() override;
  // Web pages open in a window of the page; anything else has no desktop to open it here.
  bool ShellOpen(const std::string& url) override;
  void Wait(int milliseconds) override;
  // The instance's loop is ending: its page has gone.
  bool Closed() const override { return loop_.Quitting(); }
  void Note(const std::string& line) override;

  // The boxes up, bottom first; only the top one takes an answer.
  const std::vector<OpenMsgBox>& Boxes() const { return boxes_; }
  // Answers the box on top; false when `id` is not the top box or has no such button.
  bool Answer(int id, MsgBoxResult answer);

 private:
  std::string FileDialog(const FileDialogOptions& options, bool save);

  EventLoop& loop_;
  NoticeSink notices_;
  NoteSink notes_;
  HostDialogFileSystem files_;
  std::vector<OpenMsgBox> boxes_;
  std::map<int, MsgBoxResult> answers_;
  int last_box_ = 0;
};

}  // namespace tarnwick::web
