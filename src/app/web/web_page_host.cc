// Message boxes, dialogs and notices of the web host.
#include "app/web/web_page_host.h"

#include <algorithm>

#include "support/ascii_text.h"
#include "ui/file_dialog_form.h"
#include "ui/form.h"

namespace tarnwick::web {
namespace {

bool IsWebAddress(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

}  // namespace

WebPageHost::WebPageHost(EventLoop& loop, const HostFiles& files, NoticeSink notices,
                         NoteSink notes)
    : loop_(loop), notices_(std::move(notices)), notes_(std::move(notes)), files_(files) {}

void WebPageHost::ShowModal(Form& form) {
  loop_.RunModal(form);
}

MsgBoxResult WebPageHost::ShowMsgBox(const std::string& text, int flags, const std::string& title) {
  // Box ids start at 1 and only grow, so an answer the page sends for a box already closed can
  // never be taken by a later box.
  const int id = ++last_box_;
  boxes_.push_back({id, text, flags, title.empty() ? std::string(kDefaultMsgBoxTitle) : title});
  std::optional<MsgBoxResult> answer;
  {
    ModalScope scope(loop_, nullptr);
    // The nested loop keeps the instance's forms running until Answer, called through the command
    // endpoint, has stored a result under this id; the predicate then copies it out.
    loop_.RunUntil([&] {
      auto it = answers_.find(id);
      if (it == answers_.end()) return false;
      answer = it->second;
      return true;
    });
    // Dropping the box and its answer here makes the box beneath it the top one again, so a box
    // shown while another waited gives the lower box back its answers.
    answers_.erase(id);
    std::erase_if(boxes_, [id](const OpenMsgBox& box) { return box.id == id; });
  }
  // A box the page never answered (the page went away) is closed as Escape closes it.
  return answer.value_or(MsgBoxDismissAnswer(flags));
}

bool WebPageHost::Answer(int id, MsgBoxResult answer) {
  // Only the top box is answerable: a box raised during another box's wait sits above it, and its
  // call has to return first.
  if (boxes_.empty() || boxes_.back().id != id) return false;
  // An answer must be one of the box's own buttons; Yes for an OK-only box returns false and the
  // box stays up.
  if (!MsgBoxHasButton(boxes_.back().flags, answer)) return false;
  answers_[id] = answer;
  return true;
}

std::string WebPageHost::FileDialog(const FileDialogOptions& options, bool save) {
  // The dialog is an ordinary modal form drawn on the page; its Result is read only after the
  // modal loop has returned.
  FileDialogForm dialog(*this, files_, options, save);
  loop_.RunModal(dialog);
  return dialog.Result();
}

std::string WebPageHost::OpenFileDialog(const FileDialogOptions& options) {
  return FileDialog(options, false);
}

std::string WebPageHost::SaveFileDialog(const FileDialogOptions& options) {
  return FileDialog(options, true);
}

void WebPageHost::RaiseOpenNewWindow(const std::string& path, const std::string& name,
                                     const std::string& options) {
  // The seq is left 0 here; the instance numbers each notice as it takes it.
  notices_({0, kNoticeOpenWindow, path, name, options});
}

void WebPageHost::CloseBrowserWindow() {
  notices_({0, kNoticeCloseBrowser, "", "", ""});
}

bool WebPageHost::ShellOpen(const std::string& url) {
  if (!IsWebAddress(url)) {
    Note("Cannot open " + url + ": only web pages are opened, in a window of the page.");
    return false;
  }
  notices_({0, kNoticeOpenWindow, url, "_blank", ""});
  return true;
}

void WebPageHost::Wait(int milliseconds) {
  loop_.Pause(milliseconds);
}

void WebPageHost::Note(const std::string& line) {
  if (notes_) notes_(line);
}

}  // namespace tarnwick::web
