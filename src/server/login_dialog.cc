// The login dialog.
#include "server/login_dialog.h"

#include <fmt/format.h>

#include "server/help_page.h"
#include "server/login_exchange.h"
#include "server/trusted_servers.h"
#include "settings/user_settings.h"
#include "support/control_error.h"
#include "support/utf8_text.h"

namespace tarnwick {
namespace {

constexpr const char* kBoxCaptions[] = {"Provider:", "Subscriber:", "User:", "Password:"};
// Row n sits at kRowTop + n * kRowHeight. For the password row (n = 3) the box top is 600 + 3 *
// 420 = 1860, and its caption sits 40 lower, at 1900.
constexpr long kRowTop = 600;
constexpr long kRowHeight = 420;

}  // namespace

Login::Login(Session& session, const ServerPorts& ports, LoginDialogHooks hooks)
    : Form("Login", ports.host.Loop()), session_(session), ports_(ports), hooks_(std::move(hooks)) {
  SetCaption("KavroOnline Login");
  Move(0, 0, 4680, 3960);

  lblLoginStatus_ = &Add<Label>("lblLoginStatus");
  lblLoginStatus_->SetCaption("Please Login:");
  lblLoginStatus_->Move(240, 120, 4095, 255);
  // The person sees which server the password goes to before typing it.
  Label& server = Add<Label>("lblServer");
  server.SetCaption(session_.identity.url);
  server.SetToolTipText("The server this login goes to");
  server.Move(240, 360, 4095, 255);

  // These pointers fill the boxes with the identity's current values, in the same index order as
  // kBoxCaptions: 0 provider, 1 subscriber, 2 user, 3 password. OKButton_Click reads the boxes
  // back in that same order.
  const std::string* initial[] = {&session_.identity.provider_id, &session_.identity.subscriber_id,
                                  &session_.identity.user_id, &session_.identity.password};
  for (int index = 0; index < 4; ++index) {
    const long top = kRowTop + index * kRowHeight;
    Label& caption = Add<Label>("lblLogin", index);
    caption.SetCaption(kBoxCaptions[index]);
    caption.Move(240, top + 40, 1215, 255);
    TextBox& box = Add<TextBox>("txtLogin", index);
    box.SetText(*initial[index]);
    box.SetTabIndex(index);
    box.Move(1560, top, 2775, 315);
    // Each handler captures its own index, so focusing a box selects that box's text and no other.
    box.OnGotFocus([this, index] { txtLogin_GotFocus(index); });
    txtLogin_[index] = &box;
  }
  txtLogin_[3]->SetPasswordChar("*");

  Button& ok = Add<Button>("OKButton");
  ok.SetCaption("OK");
  ok.SetDefault(true);
  ok.SetTabIndex(4);
  ok.Move(1560, 2400, 1215, 375);
  ok.OnClick([this] { OKButton_Click(); });
  Button& cancel = Add<Button>("CancelButton");
  cancel.SetCaption("Cancel");
  cancel.SetTabIndex(5);
  cancel.Move(3120, 2400, 1215, 375);
  cancel.OnClick([this] { CancelButton_Click(); });
  // Closing by the close box takes the Cancel path, so the user and password are cleared either
  // way.
  OnCloseBox([this] { CancelButton_Click(); });

  Label& help = Add<Label>("Label1");
  help.SetCaption("Instructions and Help");
  help.SetFontUnderline(true);
  help.SetMousePointer(kPointerCustom);
  help.SetMouseIcon("HAND_CURSOR");
  help.Move(240, 3000, 2295, 255);
  help.OnClick([this] { Label1_Click(); });

  OnActivate([this] { Form_Activate(); });
}

void Login::Form_Activate() {
  // A known provider with the user missing: the person has the user name to type next.
  if (!txtLogin_[0]->Text().empty() && txtLogin_[2]->Text().empty()) {
    txtLogin_[2]->SetFocus();
  } else if (ActiveControl() == nullptr) {
    txtLogin_[0]->SetFocus();
  }
}

void Login::txtLogin_GotFocus(int index) {
  TextBox& box = *txtLogin_[index];
  box.SetSelStart(0);
  // The selection length is Utf8Length of the text, not its byte size.
  box.SetSelLength(static_cast<int>(Utf8Length(box.Text())));
}

// Focus comes first, and the selection is set again after it. When the box already had focus, no
// GotFocus runs to select it.
void Login::SelectPasswordForRetry() {
  TextBox& password = *txtLogin_[3];
  password.SetFocus();
  password.SetSelStart(0);
  password.SetSelLength(static_cast<int>(Utf8Length(password.Text())));
}

void Login::Label1_Click() {
  OpenHelpPage(ports_.host, session_.identity.url);
}

void Login::OKButton_Click() {
  // steps keeps the last step marked, and the error report ends with it, for example
  // "...OkButton_Click.ValidateLogin" when the exchange raised.
  StepTrail steps;
  try {
    steps.Mark("LoadLogin");
    // Taken as typed: a trailing blank is part of the identity the server sees.
    session_.identity.provider_id = txtLogin_[0]->Text();
    session_.identity.subscriber_id = txtLogin_[1]->Text();
    session_.identity.user_id = txtLogin_[2]->Text();
    session_.identity.password = txtLogin_[3]->Text();
    steps.Mark("ValidateLogin");
    // Passing false lets ValidateLogin show its refusal messages and the expiry prompt.
    if (ValidateLogin(session_, ports_, false)) {
      AcceptLogin(steps);
      return;
    }
    lblLoginStatus_->SetForeColor(kColorRed);
    lblLoginStatus_->SetCaption(kLoginFailedText);
    // The wrong password stays, selected: what the person types next replaces it.
    SelectPasswordForRetry();
  } catch (const ControlError& error) {
    // When a ControlError is raised by the exchange or by AcceptLogin before Unload, it is
    // reported here and the dialog stays open.
    ports_.host.MsgBox(fmt::format("Error {}: {} in {}.OkButton_Click.{}", error.Number(),
                                   error.Description(), error.Source(), steps.Current()));
  }
}

void Login::AcceptLogin(StepTrail& steps) {
  StepTrail::Scope step(steps);
  SessionIdentity& identity = session_.identity;
  SettingsStore& store = ports_.store;
  step.Mark("SavingLogin");
  // The person typed this password for this server: it may have it again without asking,
  // and no other server may.
  RememberPassword(store, identity);
  SaveLastLogin(store, identity);
  // LoggedIn is set before the settings load and the options, so it is already true if either
  // raises.
  session_.LoggedIn = true;
  step.Mark("LoadingSettings");
  const std::vector<std::string> unreadable = LoadUserSettings(store, identity, session_.Settings);
  if (session_.SetupMode) {
    // The options that follow show the defaults in place of what could not be read, and
    // their OK saves them: the person is told before.
    if (!unreadable.empty()) {
      ports_.host.MsgBox(UnreadableSettingsText(unreadable) +
                             " Check these settings in the Options that follow and press OK.",
                         kVbExclamation, "Settings Not Read");
    }
    // Options open when Settings.LS is false or the login carries provider or supervisor rights.
    // Otherwise the locked message is shown.
    if (!session_.Settings.LS || session_.Rights.ProviderRights ||
        session_.Rights.SupervisorRights) {
      step.Mark("SetOptions");
      // An empty show_options hook skips the options dialog without a message.
      if (hooks_.show_options) hooks_.show_options();
    } else {
      ports_.host.MsgBox(kNoOptionsRightsText, kVbExclamation, kNoOptionsRightsTitle);
      // Without the rights, the user and password are cleared before the browser window closes.
      identity.user_id.clear();
      identity.password.clear();
      if (hooks_.close_browser_window) {
        hooks_.close_browser_window();
      } else {
        ports_.host.CloseBrowserWindow();
      }
    }
  }
  // The dialog unloads in and out of setup mode; in setup mode this happens after show_options
  // returns.
  Unload();
}

void Login::CancelButton_Click() {
  // Cancel keeps the provider and subscriber, so they refill the boxes of the next dialog.
  session_.LoggedIn = false;
  Unload();
  session_.identity.user_id.clear();
  session_.identity.password.clear();
}

}  // namespace tarnwick
