// The password change dialog.
#include "server/change_password_dialog.h"

#include <fmt/format.h>

#include <optional>

#include "server/change_password.h"
#include "server/help_page.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

// The column of captions left of the boxes (which start at 1800 twips).
constexpr long kCaptionLeft = 120;
constexpr long kCaptionWidth = 1620;

Label& AddLabel(Form& form, const char* name, const char* caption, long left, long top,
                long width) {
  Label& label = form.Add<Label>(name);
  label.SetCaption(caption);
  label.Move(left, top, width, 255);
  return label;
}

TextBox& AddPasswordBox(Form& form, const char* name, int tab_index, long top) {
  TextBox& box = form.Add<TextBox>(name);
  box.SetPasswordChar("*");
  box.SetMaxLength(kPasswordBoxLength);
  box.SetTabIndex(tab_index);
  box.Move(1800, top, 2295, 315);
  return box;
}

}  // namespace

frmChangePassword::frmChangePassword(SessionIdentity& identity, Host& host,
                                     ServerTransport& transport)
    : Form("frmChangePassword", host.Loop()),
      identity_(identity),
      host_(host),
      transport_(transport),
      txtOld_(AddPasswordBox(*this, "txtOld", 0, 960)),
      txtNew1_(AddPasswordBox(*this, "txtNew1", 1, 1380)),
      txtNew2_(AddPasswordBox(*this, "txtNew2", 2, 1800)),
      OKButton_(Add<Button>("OKButton")),
      CancelButton_(Add<Button>("CancelButton")) {
  SetCaption("Change Password");
  Move(0, 0, 4560, 3360);
  // The captions on the left run up to the boxes, so the longest ("Confirm Password:") has
  // room in a wider font than the one the layout was drawn for.
  AddLabel(*this, "lblLoginStatus", "Please Update Your Password:", kCaptionLeft, 120, 3975);
  AddLabel(*this, "lblUser", "User Name:", kCaptionLeft, 540, kCaptionWidth);
  AddLabel(*this, "lblUserName", identity_.user_id.c_str(), 1800, 540, 2295);
  AddLabel(*this, "lblOldPW", "Old Password:", kCaptionLeft, 1000, kCaptionWidth);
  AddLabel(*this, "lblNewPW", "New Password:", kCaptionLeft, 1420, kCaptionWidth);
  AddLabel(*this, "lblNewPW2", "Confirm Password:", kCaptionLeft, 1840, kCaptionWidth);

  OKButton_.SetCaption("OK");
  OKButton_.SetDefault(true);
  OKButton_.SetTabIndex(3);
  OKButton_.Move(1080, 2280, 1215, 375);
  OKButton_.OnClick([this] { OKButton_Click(); });
  CancelButton_.SetCaption("Cancel");
  CancelButton_.SetTabIndex(4);
  CancelButton_.Move(2400, 2280, 1215, 375);
  CancelButton_.OnClick([this] { CancelButton_Click(); });
  OnCloseBox([this] { CancelButton_Click(); });

  Label& help = AddLabel(*this, "Label1", "Instructions and Help", kCaptionLeft, 2800, 2295);
  help.SetFontUnderline(true);
  help.SetMousePointer(kPointerCustom);
  help.SetMouseIcon("HAND_CURSOR");
  help.OnClick([this] { Label1_Click(); });
}

void frmChangePassword::OKButton_Click() {
  OKButton_.SetEnabled(false);
  CancelButton_.SetEnabled(false);
  SetMousePointer(kPointerHourglass);
  std::optional<ControlError> failure;
  try {
    PasswordChangeAnswer answer =
        PostPasswordChange(transport_, identity_, txtOld_.Text(), txtNew1_.Text(), txtNew2_.Text());
    if (answer.changed) {
      identity_.password = txtNew1_.Text();
      // The person learns that the server took the new password before the dialog goes.
      host_.MsgBox(kPasswordChangedText, kVbInformation, kPasswordChangedTitle);
      Unload();
    } else {
      host_.MsgBox("There was an error setting your password.\r\n" + answer.message, kVbCritical);
    }
  } catch (const ControlError& error) {
    failure = error;
  }
  // The passwords leave the screen whatever happened; a refused or failed try starts afresh.
  ResetForAnotherTry();
  if (failure) {
    host_.MsgBox(fmt::format("Error {}: {} ({})", failure->Number(), failure->Description(),
                             failure->Source()),
                 kVbCritical, "Error");
  }
}

void frmChangePassword::ResetForAnotherTry() {
  txtOld_.SetText("");
  txtNew1_.SetText("");
  txtNew2_.SetText("");
  OKButton_.SetEnabled(true);
  CancelButton_.SetEnabled(true);
  SetMousePointer(kPointerDefault);
  // Another try starts where the first did, at the old password.
  txtOld_.SetFocus();
}

void frmChangePassword::CancelButton_Click() {
  Unload();
}

void frmChangePassword::Label1_Click() {
  OpenHelpPage(host_, identity_.url);
}

}  // namespace tarnwick
