// The password change dialog and its exchange against the sandbox provider.
#include "server/change_password.h"

#include "server/change_password_dialog.h"
#include "server_fixture.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;

class ChangePasswordTest : public testing::ServerFixture {
 protected:
  // Returns an action that fills the three password boxes, which have no control index, and clicks
  // OK; it is applied to a form as Type(...)(form) or handed straight to ExpectModal.
  ModalAction Type(std::string old_password, std::string new_password, std::string confirmation) {
    return host_.TypeAndClick({{"txtOld", kNoIndex, std::move(old_password)},
                               {"txtNew1", kNoIndex, std::move(new_password)},
                               {"txtNew2", kNoIndex, std::move(confirmation)}},
                              "OKButton");
  }
  // The password the sandbox holds for the account now.
  std::string ServerPassword(const SessionIdentity& identity) {
    // The account is dereferenced without a check, so it must exist in the sandbox for the
    // identity given.
    return server_.State().Read([&](const sandbox::SandboxData& data) {
      return sandbox::FindAccount(data, identity.provider_id, identity.subscriber_id,
                                  identity.user_id)
          ->password;
    });
  }
  // Every box empty, both buttons usable, the normal pointer: ready for another try.
  static void ExpectReady(Form& form) {
    for (const char* box : {"txtOld", "txtNew1", "txtNew2"}) {
      EXPECT_EQ(form.Get<TextBox>(box).Text(), "") << box;
    }
    EXPECT_TRUE(form.Get<Button>("OKButton").Enabled());
    EXPECT_TRUE(form.Get<Button>("CancelButton").Enabled());
    EXPECT_EQ(form.MousePointer(), kPointerDefault);
  }
};

// The fixture's session logs in as officer with Pass1234, which this test expects to be left
// untouched.
TEST_F(ChangePasswordTest, TheDialogShowsTheUserAndTakesTenHiddenCharacters) {
  frmChangePassword dialog(session_.identity, host_, transport_);
  EXPECT_EQ(dialog.Caption(), "Change Password");
  EXPECT_EQ(dialog.Get<Label>("lblUserName").Caption(), "officer");
  EXPECT_EQ(dialog.Get<Label>("lblLoginStatus").Caption(), "Please Update Your Password:");
  int tab = 0;
  for (const char* box : {"txtOld", "txtNew1", "txtNew2"}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(dialog.Get<TextBox>(box).PasswordChar(), "*");
    EXPECT_EQ(dialog.Get<TextBox>(box).MaxLength(), 10);
    // Tab order runs 0, 1, 2 through old, new and confirmation.
    EXPECT_EQ(dialog.Get<TextBox>(box).TabIndex(), tab++);
  }
  EXPECT_TRUE(dialog.Get<Button>("OKButton").Default());
  // ExpectModal registers what the person does once the named form is shown; ShowModal below runs
  // it.
  host_.ExpectModal("frmChangePassword", [this](Form& form) {
    // Clicking Label1 opens the help page recorded in ShellOpens; Cancel then closes the dialog
    // without a change.
    host_.Perform(form, UserEvent::Click("Label1"));
    host_.Perform(form, UserEvent::Click("CancelButton"));
  });
  host_.ShowModal(dialog);
  EXPECT_EQ(host_.ShellOpens().at(0), server_.BaseUrl() + "kavro3help/tarnwick/frame.html");
  EXPECT_EQ(session_.identity.password, "Pass1234");
}

TEST_F(ChangePasswordTest, ARefusalClearsTheBoxesAndASuccessTakesTheNewPassword) {
  frmChangePassword dialog(session_.identity, host_, transport_);
  host_.ExpectModal("frmChangePassword", [this](Form& form) {
    // The expected boxes are consumed in order: the refusal for the wrong old password first, then
    // the success for the second try.
    host_.ExpectMsgBox(kVbOk,
                       "There was an error setting your password.\r\n"
                       "The old password is not correct.");
    host_.ExpectMsgBox(kVbOk, kPasswordChangedText);
    Type("Wrong123", "Newer123", "Newer123")(form);
    // After a refusal the dialog stays open with its boxes emptied and both buttons usable.
    EXPECT_TRUE(form.Visible());
    ExpectReady(form);
    // Another try starts at the old password.
    EXPECT_EQ(form.ActiveControl(), &form.Get<TextBox>("txtOld"));
    Type("Pass1234", "Newer123", "Newer123")(form);
  });
  host_.ShowModal(dialog);
  // The refusal is shown as critical and the success as information, under the dialog's own title.
  EXPECT_EQ(host_.MessageBoxes()[0].flags, kVbCritical);
  // The change is confirmed before the dialog goes.
  EXPECT_EQ(host_.MessageBoxes()[1].flags, kVbInformation);
  EXPECT_EQ(host_.MessageBoxes()[1].title, "Change Password");
  // A success updates both the session's identity and the account the sandbox holds.
  EXPECT_EQ(session_.identity.password, "Newer123");
  EXPECT_EQ(ServerPassword(session_.identity), "Newer123");
}

TEST_F(ChangePasswordTest, ReservedCharactersReachTheServerAsTyped) {
  session_.identity = testing::kReservedIdentity;
  // The reserved identity carries its own url, so it is pointed at this test's server.
  session_.identity.url = server_.BaseUrl();
  frmChangePassword dialog(session_.identity, host_, transport_);
  host_.ExpectMsgBox(kVbOk, kPasswordChangedText);
  // The new password holds &, =, +, %, a space and <, all of which mean something in a
  // form-encoded body; the stored result shows they were encoded and decoded back to the typed
  // text.
  host_.ExpectModal("frmChangePassword",
                    Type(testing::kReservedIdentity.password, "n&=+% <1", "n&=+% <1"));
  host_.ShowModal(dialog);
  EXPECT_EQ(session_.identity.password, "n&=+% <1");
  EXPECT_EQ(ServerPassword(session_.identity), "n&=+% <1");
}

TEST_F(ChangePasswordTest, ATransportFailureIsReportedAfterTheBoxesAreCleared) {
  // With the server stopped the post fails to connect, which is reported as an error instead of a
  // refusal.
  server_.Stop();
  frmChangePassword dialog(session_.identity, host_, transport_);
  host_.ExpectModal("frmChangePassword", [this](Form& form) {
    // The callback runs when the error box appears and checks that the boxes were cleared before
    // it.
    host_.ExpectMsgBox(kVbOk, "", [&form] { ExpectReady(form); });
    Type("Pass1234", "Newer123", "Newer123")(form);
    host_.Perform(form, UserEvent::Click("CancelButton"));
  });
  host_.ShowModal(dialog);
  const auto& box = host_.MessageBoxes().at(0);
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.flags, kVbCritical);
  // The report carries the error number and reason, followed by the address of the page that was
  // posted to.
  EXPECT_THAT(box.text, HasSubstr("Error -2146697212: connection refused by 127.0.0.1:"));
  EXPECT_THAT(box.text, HasSubstr("Tarnwick/LOSChangePassword.asp"));
  // A failed exchange leaves the session password as it was.
  EXPECT_EQ(session_.identity.password, "Pass1234");
}

TEST_F(ChangePasswordTest, TheVerdictIsReadWithoutRegardToCase) {
  testing::RecordingHttpClient client;
  ServerTransport transport(client);
  // Lowercase success and uppercase FAILURE are both read; an answer with no such element counts
  // as a refusal, and "Undefined error." is the message whenever none is given, even on success.
  struct Case {
    std::string answer;
    bool changed;
    std::string message;
  } cases[] = {
      {"<response><loschangepassword>success</loschangepassword></response>", true,
       "Undefined error."},
      {"<response><loschangepassword>FAILURE</loschangepassword><message>Too short."
       "</message></response>",
       false, "Too short."},
      {"<html><body>Service Unavailable<br></body></html>", false, "Undefined error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    XmlDocument document;
    document.LoadXml(c.answer);
    PasswordChangeAnswer answer = ReadPasswordChangeAnswer(document);
    EXPECT_EQ(answer.changed, c.changed);
    EXPECT_EQ(answer.message, c.message);
  }
  // The recording client answers with the success text and keeps each request, so the body shows
  // the field order and the identity's values DEMO, 1001 and officer.
  client.answer = cases[0].answer;
  EXPECT_TRUE(PostPasswordChange(transport, session_.identity, "a", "b", "c").changed);
  EXPECT_EQ(client.sent[0].body, "PID=DEMO&SID=1001&UID=officer&OldPass=a&NewPass=b&NewPass2=c");
}

}  // namespace
}  // namespace tarnwick
