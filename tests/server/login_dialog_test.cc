// The login dialog driven as a person would: its face, the focus rule, retries, what a
// successful login leaves behind, setup mode, Cancel and the error report.
#include "server/login_dialog.h"

#include "server/trusted_servers.h"
#include "server_fixture.h"
#include "settings/stored_password.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

class LoginDialogTest : public testing::ServerFixture {
 protected:
  // The four boxes as a person would type them, then OK.
  ModalAction Type(std::string provider, std::string subscriber, std::string user,
                   std::string password) {
    // Fills the four txtLogin boxes by index, provider to password, then clicks OK.
    return host_.TypeAndClick({{"txtLogin", 0, std::move(provider)},
                               {"txtLogin", 1, std::move(subscriber)},
                               {"txtLogin", 2, std::move(user)},
                               {"txtLogin", 3, std::move(password)}},
                              "OKButton");
  }
  static std::string Status(Form& form) { return form.Get<Label>("lblLoginStatus").Caption(); }

  // The first hook counts how often options are shown, the second is left empty; only tests that
  // check options_shown_ pass these hooks to Login.
  LoginDialogHooks hooks_{[this] { options_shown_++; }, {}};
  int options_shown_ = 0;
};

TEST_F(LoginDialogTest, ShowsTheIdentityInTabOrderAndFocusesTheMissingUser) {
  // With no user or password the boxes still show provider DEMO and subscriber 1001.
  LogInAs("", "");
  Login dialog(session_, ports_);
  EXPECT_EQ(dialog.Caption(), "KavroOnline Login");
  const char* captions[] = {"Provider:", "Subscriber:", "User:", "Password:"};
  const char* texts[] = {"DEMO", "1001", "", ""};
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(dialog.Get<Label>("lblLogin", index).Caption(), captions[index]);
    EXPECT_EQ(dialog.Get<TextBox>("txtLogin", index).Text(), texts[index]);
    EXPECT_EQ(dialog.Get<TextBox>("txtLogin", index).TabIndex(), index);
  }
  EXPECT_EQ(dialog.Get<TextBox>("txtLogin", 3).PasswordChar(), "*");
  EXPECT_TRUE(dialog.Get<Button>("OKButton").Default());
  EXPECT_EQ(dialog.Get<Button>("OKButton").TabIndex(), 4);
  EXPECT_EQ(dialog.Get<Button>("CancelButton").TabIndex(), 5);
  EXPECT_EQ(Status(dialog), "Please Login:");
  EXPECT_EQ(dialog.Get<Label>("Label1").MouseIcon(), "HAND_CURSOR");

  host_.ExpectModal("Login", [this](Form& form) {
    // With the user missing, the focus starts in the user box, index 2.
    EXPECT_EQ(form.ActiveControl(), &form.Get<TextBox>("txtLogin", 2));
    // A box that gets the focus has its whole text selected.
    host_.Perform(form, UserEvent::Focus("txtLogin", 1));
    // 4 is the length of "1001", so the whole subscriber text is selected.
    EXPECT_EQ(form.Get<TextBox>("txtLogin", 1).SelLength(), 4);
    host_.Perform(form, UserEvent::Click("CancelButton"));
  });
  host_.ShowModal(dialog);

  // With the user known the first box has the focus.
  LogInAs("officer", "");
  Login again(session_, ports_);
  host_.ExpectModal("Login", [this](Form& form) {
    EXPECT_EQ(form.ActiveControl(), &form.Get<TextBox>("txtLogin", 0));
    // The first box's "DEMO" is selected in full, four characters.
    EXPECT_EQ(form.Get<TextBox>("txtLogin", 0).SelLength(), 4);
    host_.Perform(form, UserEvent::Click("CancelButton"));
  });
  host_.ShowModal(again);
}

TEST_F(LoginDialogTest, ARefusalAsksAgainAndATypedLoginIsRemembered) {
  LogInAs("", "");
  Login dialog(session_, ports_, hooks_);
  // Watch records each caption change of the status label into the journal checked below.
  host_.Watch(dialog, "lblLoginStatus");
  host_.ExpectModal("Login", [this](Form& form) {
    Type("DEMO", "1001", "officer", "wrong")(form);
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(Status(form), "Login Failed, Try again.");
    // A refusal keeps the dialog open and turns the status red.
    EXPECT_EQ(form.Get<Label>("lblLoginStatus").ForeColor(), kColorRed);
    // The wrong password is selected in the focused box: the next key replaces it.
    TextBox& password = form.Get<TextBox>("txtLogin", 3);
    EXPECT_EQ(form.ActiveControl(), &password);
    EXPECT_EQ(password.SelStart(), 0);
    // 5 is the length of "wrong", so the whole typed password is selected.
    EXPECT_EQ(password.SelLength(), 5);
    host_.Perform(form, UserEvent::KeyPress("txtLogin", 'P', 3));
    EXPECT_EQ(password.Text(), "P");
    Type("DEMO", "1001", "officer", "Pass1234")(form);
  });
  host_.ShowModal(dialog);

  // Only one caption change is recorded, so the successful login closes the dialog without a
  // further status text.
  EXPECT_THAT(
      host_.Journal(),
      ElementsAre("Modal Login", "lblLoginStatus: Login Failed, Try again.", "Closed Login"));
  EXPECT_TRUE(session_.LoggedIn);
  EXPECT_TRUE(session_.Settings.loaded);
  EXPECT_EQ(options_shown_, 0);
  // The password is kept encoded under the Login section, keyed by provider, subscriber and user
  // run together, and the three parts of the last login are kept for the next start.
  EXPECT_EQ(store_.GetSetting("Login", "DEMO1001officer", ""), EncodeStoredPassword("Pass1234"));
  EXPECT_EQ(store_.GetSetting("LastLogin", "Provider", ""), "DEMO");
  EXPECT_EQ(store_.GetSetting("LastLogin", "Subscriber", ""), "1001");
  EXPECT_EQ(store_.GetSetting("LastLogin", "User", ""), "officer");
  // The server the password was typed for may now have the remembered one.
  EXPECT_TRUE(IsTrustedServer(store_, server_.BaseUrl()));
  EXPECT_EQ(RememberedPassword(store_, session_.identity), "Pass1234");
}

TEST_F(LoginDialogTest, ARememberedPasswordGoesOnlyToTheTrustedServerItWasAcceptedBy) {
  const std::string home = "https://home.example/";
  const SessionIdentity accepted{"DEMO", "1001", "officer", "Pass1234", home};
  struct Case {
    const char* name;
    SessionIdentity asking;
    bool trust_home;
    std::string password;
  };
  // The cases ask with the accepted identity or a different one, from its own server or another
  // trusted one, with its server trusted or not.
  const Case cases[] = {
      {"its own server", accepted, true, "Pass1234"},
      {"another trusted server",
       {"DEMO", "1001", "officer", "", "https://other.example/"},
       true,
       ""},
      {"its server, no longer trusted", accepted, false, ""},
      {"another identity with the same UserKey", {"DEMO1", "001", "officer", "", home}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every section is cleared before each case, so no case sees what another left.
    for (const auto& section : store_.ListSections()) store_.DeleteSetting(section);
    RememberPassword(store_, accepted);
    TrustServer(store_, "https://other.example/");
    if (!c.trust_home) store_.DeleteSetting(kTrustedServersSection, home);
    EXPECT_EQ(RememberedPassword(store_, c.asking), c.password);
  }
  // A password remembered before its server was kept beside it goes nowhere by itself.
  for (const auto& section : store_.ListSections()) store_.DeleteSetting(section);
  // Saved directly, with no server recorded beside it; trusting the home server afterwards still
  // releases nothing.
  store_.SaveSetting("Login", "DEMO1001officer", EncodeStoredPassword("Pass1234"));
  TrustServer(store_, home);
  EXPECT_EQ(RememberedPassword(store_, accepted), "");
  // An empty address is not trusted, even though a server was just trusted.
  EXPECT_FALSE(IsTrustedServer(store_, ""));
}

TEST_F(LoginDialogTest, WhatIsTypedIsSentUntrimmed) {
  Login dialog(session_, ports_);
  host_.ExpectModal("Login", [this](Form& form) {
    // The trailing space in "officer " reaches the server, which refuses the login.
    Type("DEMO", "1001", "officer ", "Pass1234")(form);
    EXPECT_EQ(Status(form), "Login Failed, Try again.");
    host_.Perform(form, UserEvent::Click("CancelButton"));
  });
  host_.ShowModal(dialog);
  EXPECT_FALSE(session_.LoggedIn);
}

TEST_F(LoginDialogTest, CancelAndTheCloseBoxForgetTheUserAndPassword) {
  for (UserEvent leave : {UserEvent::Click("CancelButton"), UserEvent::Close()}) {
    // The close box event has no control name, which tells the two ways of leaving apart in the
    // trace.
    SCOPED_TRACE(leave.control.empty() ? "close box" : "Cancel");
    LogInAs("officer", "Pass1234");
    session_.LoggedIn = true;
    Login dialog(session_, ports_);
    host_.ExpectModal("Login", [&](Form& form) { host_.Perform(form, leave); });
    host_.ShowModal(dialog);
    // Leaving logs the session out and forgets user and password but keeps the provider; the
    // browser is not closed.
    EXPECT_FALSE(session_.LoggedIn);
    EXPECT_EQ(session_.identity.provider_id, "DEMO");
    EXPECT_EQ(session_.identity.user_id, "");
    EXPECT_EQ(session_.identity.password, "");
    EXPECT_EQ(host_.BrowserCloses(), 0);
  }
}

TEST_F(LoginDialogTest, HelpOpensTheServersHelpPage) {
  Login dialog(session_, ports_);
  host_.ExpectModal("Login", [this](Form& form) {
    // The failed open is still recorded, and the dialog stays usable for Cancel.
    host_.SetShellOpenResult(false);  // a failure changes nothing
    host_.Perform(form, UserEvent::Click("Label1"));
    host_.Perform(form, UserEvent::Click("CancelButton"));
  });
  host_.ShowModal(dialog);
  EXPECT_THAT(host_.ShellOpens(),
              ElementsAre(server_.BaseUrl() + "kavro3help/tarnwick/frame.html"));
}

TEST_F(LoginDialogTest, SetupModeOpensOptionsOnlyForThoseWithTheRights) {
  struct Case {
    std::string subscriber, user, password;
    bool locked;
    bool options;
  } cases[] = {
      {"1001", "officer", "Pass1234", false, true},
      {"1001", "super", "Super123", true, true},  // supervisor
      {"0", "admin", "Admin123", true, true},     // provider's staff
      {"1001", "officer", "Pass1234", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + (c.locked ? " locked" : ""));
    // A fresh host for each case keeps its message boxes, browser closes and unused expectations
    // apart from the other cases.
    TestHost host;
    ServerPorts ports{host, sandbox_.Files(), clock_, store_, transport_};
    store_.SaveSetting("LS", "default", c.locked ? "True" : "False");
    session_.SetupMode = true;
    options_shown_ = 0;
    // Only the refused case expects the no-rights box.
    if (!c.options) host.ExpectMsgBox(kVbOk, kNoOptionsRightsText);
    Login dialog(session_, ports, hooks_);
    // The provider box is not typed, so it keeps the DEMO it shows.
    host.ExpectModal("Login", host.TypeAndClick({{"txtLogin", 1, c.subscriber},
                                                 {"txtLogin", 2, c.user},
                                                 {"txtLogin", 3, c.password}},
                                                "OKButton"));
    host.ShowModal(dialog);
    EXPECT_EQ(options_shown_, c.options ? 1 : 0);
    // Without rights the browser is closed once and user and password are forgotten, yet the
    // session stays logged in.
    EXPECT_EQ(host.BrowserCloses(), c.options ? 0 : 1);
    EXPECT_TRUE(session_.LoggedIn);
    if (!c.options) {
      EXPECT_EQ(host.MessageBoxes()[0].title, "You do not have rights to access Options");
      EXPECT_EQ(host.MessageBoxes()[0].flags, kVbExclamation);
      EXPECT_EQ(session_.identity.user_id, "");
      EXPECT_EQ(session_.identity.password, "");
    }
    // Every expected box and modal was used.
    EXPECT_TRUE(host.Unused().empty());
  }
}

TEST_F(LoginDialogTest, AnUnreadableStoredSettingDoesNotStopTheLogin) {
  // Hand-edited: not a Boolean. The setting takes its default; the next save repairs it. A
  // setup login, whose options dialog follows and saves, says so first; an ordinary login
  // leaves that to the start-up that follows it, which loads the settings again.
  for (bool setup : {false, true}) {
    SCOPED_TRACE(setup ? "setup" : "ordinary");
    TestHost host;
    ServerPorts ports{host, sandbox_.Files(), clock_, store_, transport_};
    // "perhaps" is not a Boolean, so the stored setting cannot be read.
    store_.SaveSetting("PromptForProduct", "DEMO1001officer", "perhaps");
    session_.SetupMode = setup;
    // Settings are reset, so loaded below shows what this login loaded.
    session_.Settings = {};
    options_shown_ = 0;
    if (setup) {
      // The warning must appear before options are shown, so the callback finds the counter still
      // at 0.
      host.ExpectMsgBox(kVbOk, "\"PromptForProduct\" could not be read",
                        [this] { EXPECT_EQ(options_shown_, 0); });
    }
    Login dialog(session_, ports, hooks_);
    host.ExpectModal("Login", host.TypeAndClick({{"txtLogin", 0, "DEMO"},
                                                 {"txtLogin", 1, "1001"},
                                                 {"txtLogin", 2, "officer"},
                                                 {"txtLogin", 3, "Pass1234"}},
                                                "OKButton"));
    host.ShowModal(dialog);
    EXPECT_EQ(host.MessageBoxes().size(), setup ? 1u : 0u);
    EXPECT_TRUE(session_.LoggedIn);
    EXPECT_TRUE(session_.Settings.loaded);
    // The unreadable setting takes its default, true.
    EXPECT_TRUE(session_.Settings.PromptForProduct);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(options_shown_, setup ? 1 : 0);
  }
}

}  // namespace
}  // namespace tarnwick
