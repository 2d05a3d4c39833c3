// The hand-on's Host: the answer's share is given back while the person is asked.
#include "control/share_giving_host.h"

namespace tarnwick {

// A null share leaves the budget alone. Otherwise everything but the bytes still held in memory is
// given back.
ShareGivingHost::Asking::Asking(const ShareGivingHost& host) : host_(host) {
  if (host_.answer_.share != nullptr) host_.answer_.share->GiveBack(host_.answer_.bytes_in_memory);
}

// Running in the destructor, the take-back happens even when the dialog call throws. The callable
// lets TakeBack stop once the control's Host has closed.
ShareGivingHost::Asking::~Asking() {
  if (host_.answer_.share != nullptr) {
    host_.answer_.share->TakeBack([this] { return host_.host_.Closed(); });
  }
}

// Each asking call is wrapped in an Asking scope, so the share is back before control returns to
// the hand-on.
void ShareGivingHost::ShowModal(Form& form) {
  Asking asking(*this);
  host_.ShowModal(form);
}

MsgBoxResult ShareGivingHost::ShowMsgBox(const std::string& text, int flags,
                                         const std::string& title) {
  Asking asking(*this);
  return host_.ShowMsgBox(text, flags, title);
}

std::string ShareGivingHost::OpenFileDialog(const FileDialogOptions& options) {
  Asking asking(*this);
  return host_.OpenFileDialog(options);
}

std::string ShareGivingHost::SaveFileDialog(const FileDialogOptions& options) {
  Asking asking(*this);
  return host_.SaveFileDialog(options);
}

}  // namespace tarnwick
