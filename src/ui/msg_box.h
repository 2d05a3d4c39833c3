// Message boxes: the button, icon and default-button flags a form passes to Host::MsgBox,
// the answers it gets back, and what a host needs to draw one.
#pragma once

#include <string_view>
#include <vector>

namespace tarnwick {

// Button sets (the low four bits of the flags).
inline constexpr int kVbOkOnly = 0;
inline constexpr int kVbOkCancel = 1;
inline constexpr int kVbAbortRetryIgnore = 2;
inline constexpr int kVbYesNoCancel = 3;
inline constexpr int kVbYesNo = 4;
inline constexpr int kVbRetryCancel = 5;

// Icons.
inline constexpr int kVbCritical = 16;
inline constexpr int kVbQuestion = 32;
inline constexpr int kVbExclamation = 48;
inline constexpr int kVbInformation = 64;

// Which button Enter presses (the first one unless one of these is given).
inline constexpr int kVbDefaultButton1 = 0;
inline constexpr int kVbDefaultButton2 = 256;
inline constexpr int kVbDefaultButton3 = 512;

// The button pressed.
enum MsgBoxResult : int {
  kVbOk = 1,
  kVbCancel = 2,
  kVbAbort = 3,
  kVbRetry = 4,
  kVbIgnore = 5,
  kVbYes = 6,
  kVbNo = 7,
};

// The title a box shows when the caller gives none.
inline constexpr std::string_view kDefaultMsgBoxTitle = "Tarnwick";

// The buttons of a box, left to right. Unknown button sets show OK alone.
std::vector<MsgBoxResult> MsgBoxButtons(int flags);

// The icon part of the flags (0, kVbCritical, kVbQuestion, kVbExclamation or kVbInformation).
int MsgBoxIcon(int flags);

// The answer of the button that Enter presses.
MsgBoxResult MsgBoxDefaultAnswer(int flags);

// The answer a box gives when it is closed without a button (Escape, or the host going
// away): Cancel when the box has it, No for Yes/No, OK for OK-only, Abort for
// Abort/Retry/Ignore.
MsgBoxResult MsgBoxDismissAnswer(int flags);

// True when the answer is one of the buttons of a box with these flags.
bool MsgBoxHasButton(int flags, MsgBoxResult answer);

// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No" ("?" for anything else).
std::string_view MsgBoxButtonCaption(MsgBoxResult answer);

}  // namespace tarnwick
