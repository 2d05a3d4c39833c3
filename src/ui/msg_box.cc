// Button sets, defaults and captions of message boxes.
#include "ui/msg_box.h"

#include <algorithm>

namespace tarnwick {

std::vector<MsgBoxResult> MsgBoxButtons(int flags) {
  // Only the low four bits choose the set, so icon and default-button bits do not disturb it.
  // Values 6 to 15 fall to OK alone.
  switch (flags & 0xF) {
    case kVbOkCancel:
      return {kVbOk, kVbCancel};
    case kVbAbortRetryIgnore:
      return {kVbAbort, kVbRetry, kVbIgnore};
    case kVbYesNoCancel:
      return {kVbYes, kVbNo, kVbCancel};
    case kVbYesNo:
      return {kVbYes, kVbNo};
    case kVbRetryCancel:
      return {kVbRetry, kVbCancel};
    default:
      return {kVbOk};
  }
}

int MsgBoxIcon(int flags) {
  // Keeps only bits 16, 32 and 64; flags 4|32|256 give 32.
  return flags & 0x70;
}

MsgBoxResult MsgBoxDefaultAnswer(int flags) {
  std::vector<MsgBoxResult> buttons = MsgBoxButtons(flags);
  // Button3 is tested first, so flags with both 256 and 512 pick the third button. For
  // kVbYesNo|kVbDefaultButton3 there are two buttons, so position 2 is past the end and Yes is
  // returned.
  size_t position = (flags & kVbDefaultButton3) ? 2 : (flags & kVbDefaultButton2) ? 1 : 0;
  // A default beyond the last button falls back to the first, as the system box does.
  return position < buttons.size() ? buttons[position] : buttons.front();
}

MsgBoxResult MsgBoxDismissAnswer(int flags) {
  std::vector<MsgBoxResult> buttons = MsgBoxButtons(flags);
  // Only OK-only and Abort/Retry/Ignore reach the first-button fallback; every other set has
  // Cancel or No.
  if (MsgBoxHasButton(flags, kVbCancel)) return kVbCancel;
  if (MsgBoxHasButton(flags, kVbNo)) return kVbNo;
  return buttons.front();
}

bool MsgBoxHasButton(int flags, MsgBoxResult answer) {
  std::vector<MsgBoxResult> buttons = MsgBoxButtons(flags);
  return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

std::string_view MsgBoxButtonCaption(MsgBoxResult answer) {
  switch (answer) {
    case kVbOk:
      return "OK";
    case kVbCancel:
      return "Cancel";
    case kVbAbort:
      return "Abort";
    case kVbRetry:
      return "Retry";
    case kVbIgnore:
      return "Ignore";
    case kVbYes:
      return "Yes";
    case kVbNo:
      return "No";
  }
  return "?";
}

}  // namespace tarnwick
