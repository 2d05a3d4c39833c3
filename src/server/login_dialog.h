// The login dialog: provider, subscriber, user and password, checked by a login exchange.
// A login the person typed is remembered (password, last identity, trust in the server);
// in setup mode it leads to the options dialog.
#pragma once

#include <array>
#include <functional>

#include "server/session.h"
#include "support/step_trail.h"
#include "ui/controls.h"

namespace tarnwick {

inline constexpr const char* kLoginFailedText = "Login Failed, Try again.";
inline constexpr const char* kNoOptionsRightsTitle = "You do not have rights to access Options";
inline constexpr const char* kNoOptionsRightsText =
    "User Settings have been locked on this workstation.  "
    "You do not have sufficient rights to access the Options screen.";

// What the dialog asks of the control around it.
struct LoginDialogHooks {
  // Shows the options dialog modally (setup mode, after a login with the rights to it).
  std::function<void()> show_options;
  // Closes the browser window; Host::CloseBrowserWindow when empty.
  std::function<void()> close_browser_window;
};

class Login : public Form {
 public:
  // The dialog logs in `session`, which must outlive it.
  Login(Session& session, const ServerPorts& ports, LoginDialogHooks hooks = {});

 private:
  void Form_Activate();
  void txtLogin_GotFocus(int index);
  // After a refused login: the password box focused, its whole text selected.
  void SelectPasswordForRetry();
  void Label1_Click();
  void OKButton_Click();
  void CancelButton_Click();
  // What a login the server accepted leaves behind; `step` follows it for the error report.
  void AcceptLogin(StepTrail& steps);

  Session& session_;
  ServerPorts ports_;
  LoginDialogHooks hooks_;
  std::array<TextBox*, 4> txtLogin_{};
  Label* lblLoginStatus_ = nullptr;
};

}  // namespace tarnwick
