// The password change dialog: the old password, the new one and its confirmation. When the
// server confirms the change, the new password becomes the one the control uses.
#pragma once

#include "server/transport.h"
#include "settings/session_identity.h"
#include "ui/controls.h"
#include "ui/host.h"

namespace tarnwick {

// The longest password the boxes take.
inline constexpr int kPasswordBoxLength = 10;
// What the person sees once the server has changed the password.
inline constexpr const char* kPasswordChangedText = "Your password has been changed.";
inline constexpr const char* kPasswordChangedTitle = "Change Password";

class frmChangePassword : public Form {
 public:
  // The dialog sends for `identity` and, on success, replaces its password.
  frmChangePassword(SessionIdentity& identity, Host& host, ServerTransport& transport);

 private:
  void OKButton_Click();
  void CancelButton_Click();
  void Label1_Click();
  // Boxes emptied, buttons enabled, the normal pointer back: after every try.
  void ResetForAnotherTry();

  SessionIdentity& identity_;
  Host& host_;
  ServerTransport& transport_;
  TextBox& txtOld_;
  TextBox& txtNew1_;
  TextBox& txtNew2_;
  Button& OKButton_;
  Button& CancelButton_;
};

}  // namespace tarnwick
