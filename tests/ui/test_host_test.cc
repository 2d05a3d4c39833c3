// The test host: scripted message boxes, modal forms and file dialogs, its records, and
// the clear failure on anything unforeseen.
#include "testing/test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "testing/manual_clocks.h"
#include "ui/controls.h"
#include "ui/event_loop.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A login dialog as the form classes build one: four boxes, OK that reads them and
// closes, a status label that turns red when the login is refused.
class LoginDialog : public Form {
 public:
  // Builds txtLogin(0) to txtLogin(3) with the last one masked, the status label with its first
  // caption, and OK as the default button, so Enter in a box clicks it.
  LoginDialog(EventLoop* loop, std::function<bool(const std::vector<std::string>&)> validate)
      : Form("Login", loop), validate_(std::move(validate)) {
    for (int index = 0; index < 4; ++index) boxes_.push_back(&Add<TextBox>("txtLogin", index));
    boxes_[3]->SetPasswordChar("*");
    status_ = &Add<Label>("lblLoginStatus");
    status_->SetCaption("Please Login:");
    auto& ok = Add<Button>("OKButton");
    ok.SetDefault(true);
    ok.OnClick([this] { OKButton_Click(); });
  }

  // Public so that tests can read the texts OK saw on its last click.
  std::vector<std::string> typed;

 private:
  // On a passing check the dialog unloads itself and so closes. Otherwise it stays open with the
  // status in red, for another try.
  void OKButton_Click() {
    typed.clear();
    for (TextBox* box : boxes_) typed.push_back(box->Text());
    if (validate_(typed)) {
      Unload();
      return;
    }
    status_->SetForeColor(kColorRed);
    status_->SetCaption("Login Failed, Try again.");
  }

  std::function<bool(const std::vector<std::string>&)> validate_;
  std::vector<TextBox*> boxes_;
  Label* status_;
};

// Members are built in declaration order, and loop_ uses clock_ while host_ uses loop_, so this
// order must stay.
class TestHostFixture : public ::testing::Test {
 protected:
  ManualLoopClock clock_;
  EventLoop loop_{clock_};
  TestHost host_{&loop_};
};

// ExpectMsgBox answers are used up in order, each matching a box whose text contains its words.
// AlwaysAnswer is not used up, and here it took "Scanning stopped" ahead of the queued answers.
// All three boxes are recorded with their flags and titles.
TEST_F(TestHostFixture, MessageBoxesAreAnsweredInOrderAndRecorded) {
  // ExpectMsgBox returns the host for chaining. The second one is given no text, and it answered
  // the next box, the expired-password one.
  host_.ExpectMsgBox(kVbYes, "about to expire").ExpectMsgBox(kVbCancel);
  host_.AlwaysAnswer("Scanning", kVbOk);
  EXPECT_EQ(host_.MsgBox("Scanning stopped"), kVbOk);
  EXPECT_EQ(host_.MsgBox("Your password is about to expire.\nUpdate it now?",
                         kVbYesNo | kVbQuestion, "Change Password?"),
            kVbYes);
  EXPECT_EQ(
      host_.MsgBox("Your password has expired.", kVbOkCancel | kVbCritical, "Password expired!"),
      kVbCancel);
  ASSERT_EQ(host_.MessageBoxes().size(), 3u);
  EXPECT_EQ(host_.MessageBoxes()[1].flags, kVbYesNo | kVbQuestion);
  EXPECT_EQ(host_.MessageBoxes()[2].title, "Password expired!");
  EXPECT_TRUE(host_.Unused().empty());
  EXPECT_TRUE(host_.Failures().empty());
}

// A box nobody expected throws TestScriptError naming the box and the pending expectation. The
// handler catches it and shows a second box, and that throws again with the first failure, so the
// first surprise is what escapes. Only one failure is recorded, and Wait fails afterwards as well.
TEST_F(TestHostFixture, AnUnexpectedBoxFailsAtOnceAndEveryLaterCallWithIt) {
  host_.ExpectMsgBox(kVbOk, "Defaults set");
  // The form's own error handler turns the failure into another box: the first surprise
  // still reaches the test.
  auto handler = [&] {
    try {
      host_.MsgBox("Can't Create Directory C:\\X", kVbOkOnly);
    } catch (const std::exception& error) {
      host_.MsgBox(std::string("Error 5: ") + error.what(), kVbCritical, "An Error has occurred");
    }
  };
  try {
    handler();
    FAIL() << "no failure";
  } catch (const TestScriptError& error) {
    EXPECT_THAT(error.what(), HasSubstr("unexpected message box [] \"Can't Create Directory"));
    EXPECT_THAT(error.what(), HasSubstr("Defaults set"));
  }
  EXPECT_EQ(host_.Failures().size(), 1u);
  EXPECT_THROW(host_.Wait(300), TestScriptError);
}

// kVbInformation alone offers only OK, so a scripted Yes cannot be the answer.
TEST_F(TestHostFixture, AnAnswerTheBoxDoesNotOfferIsAFailure) {
  host_.ExpectMsgBox(kVbYes);
  EXPECT_THROW(host_.MsgBox("The import file has been saved", kVbInformation), TestScriptError);
  EXPECT_THAT(host_.Failures(), ElementsAre(HasSubstr("has no Yes button")));
}

// ShowModal runs the script registered for the form's name. TypeAndClick returns a callable that
// sets each box and then clicks the button. Watch journals the label's caption changes made after
// it is called, so the constructor's "Please Login:" does not appear.
TEST_F(TestHostFixture, AModalScriptTypesIntoTheBoxesAndPressesOk) {
  LoginDialog login(&loop_,
                    [](const std::vector<std::string>& typed) { return typed[3] == "right"; });
  host_.Watch(login, "lblLoginStatus");
  host_.ExpectModal("Login", [&](Form& form) {
    // txtLogin(1) is never typed into, so OK reads "" there. The first click fails the check and
    // leaves the form open.
    host_.TypeAndClick({{"txtLogin", 0, "P1"}, {"txtLogin", 2, "jsmith"}, {"txtLogin", 3, "wrong"}},
                       "OKButton")(form);
    // Refused: the dialog stays open for another try.
    EXPECT_TRUE(form.Visible());
    // Enter in a text box presses the default OK button, which now passes the check and unloads
    // the dialog, giving "Closed Login" and an empty modal stack.
    host_.Perform(form, UserEvent::Change("txtLogin", "right", 3));
    host_.Perform(form, UserEvent::KeyPress("txtLogin", kKeyEnter, 3));
  });
  host_.ShowModal(login);
  EXPECT_THAT(login.typed, ElementsAre("P1", "", "jsmith", "right"));
  EXPECT_THAT(
      host_.Journal(),
      ElementsAre("Modal Login", "lblLoginStatus: Login Failed, Try again.", "Closed Login"));
  EXPECT_TRUE(loop_.ModalStack().empty());
}

// Three failures follow: no script for the form that opened, a script that leaves the form open,
// and a change aimed at a control the form lacks.
TEST_F(TestHostFixture, ModalFormsWithoutScriptOrLeftOpenFail) {
  LoginDialog login(&loop_, [](const std::vector<std::string>&) { return false; });
  host_.ExpectModal("Options", [](Form&) {});
  EXPECT_THROW(host_.ShowModal(login), TestScriptError);
  EXPECT_THAT(host_.Failures(), ElementsAre(HasSubstr("Login opened with no script")));

  TestHost second;
  // The check always fails, so OK never closes the form. The host closes it itself after the
  // script, which is why login is hidden and the stack empty below.
  second.AlwaysModal("Login", second.TypeAndClick({}, "OKButton"));
  EXPECT_THROW(second.ShowModal(login), TestScriptError);
  EXPECT_THAT(second.Failures(), ElementsAre(HasSubstr("Login is still open after its script")));
  EXPECT_FALSE(login.Visible());
  EXPECT_TRUE(loop_.ModalStack().empty());

  TestHost third;
  // kNoIndex addresses a control without an index.
  third.ExpectModal("Login", third.TypeAndClick({{"txtMissing", kNoIndex, "x"}}, "OKButton"));
  EXPECT_THROW(third.ShowModal(login), TestScriptError);
  EXPECT_THAT(third.Failures(), ElementsAre(HasSubstr("change on Login.txtMissing did not "
                                                      "arrive: no-control")));
}

// File-dialog answers are queued in order, and every call is journaled in call order, the raised
// new window first. An empty save answer is journaled as "SaveFile → ". SetShellOpenResult sets
// what ShellOpen returns.
TEST_F(TestHostFixture, BrowserAndShellCallsAreRecordedInOrder) {
  FileDialogOptions open;
  open.filter = "Point Borrower Files (*.brw)|*.brw|Point Prospect Files (*.prs)|*.PRS";
  open.initial_dir = "C:\\POINT\\BORROWER\\";
  host_.ExpectOpenFile("C:\\POINT\\BORROWER\\SMITH.BRW").ExpectSaveFile("");
  host_.RaiseOpenNewWindow("https://example.test/help/frame.html", "help", "");
  EXPECT_EQ(host_.OpenFileDialog(open), "C:\\POINT\\BORROWER\\SMITH.BRW");
  EXPECT_EQ(host_.SaveFileDialog(open), "");
  host_.SetShellOpenResult(false);
  EXPECT_FALSE(host_.ShellOpen("https://example.test/help/frame.html"));
  host_.Wait(300);
  host_.CloseBrowserWindow();
  EXPECT_THAT(host_.Journal(),
              ElementsAre("OpenNewWindow https://example.test/help/frame.html help ",
                          "OpenFile → C:\\POINT\\BORROWER\\SMITH.BRW", "SaveFile → ",
                          "ShellOpen https://example.test/help/frame.html", "Wait 300",
                          "CloseBrowserWindow"));
  EXPECT_EQ(host_.BrowserCloses(), 1);
  EXPECT_EQ(host_.FileDialogs()[0].options.initial_dir, "C:\\POINT\\BORROWER\\");
  // Both queued file answers are used up, so a third dialog is a failure.
  EXPECT_THROW(host_.OpenFileDialog(open), TestScriptError);
}

// The EXPECT_THAT inside passes, so the failure caught here comes when the host goes out of scope:
// its leftovers, in the order they were queued, joined with "; ".
TEST(TestHostScriptTest, LeftoverExpectationsAreListedAndFailTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        TestHost host(nullptr);
        host.ExpectMsgBox(kVbOk, "Defaults set").ExpectModal("frmInstall", [](Form&) {});
        host.ExpectSaveFile("C:\\POINT\\BORROWER\\NEW.BRW");
        EXPECT_THAT(host.Unused(),
                    ElementsAre("message box containing \"Defaults set\"", "modal form frmInstall",
                                "save file C:\\POINT\\BORROWER\\NEW.BRW"));
      },
      "expected what never came: message box containing \"Defaults set\"; modal form "
      "frmInstall; save file C:\\POINT\\BORROWER\\NEW.BRW");
}

// DefaultButtonN picks the Nth offered button, and the first when there are fewer, as with
// Retry/Cancel and DefaultButton3. Dismiss gives Cancel when it is offered, Abort for
// Abort/Retry/Ignore, and the last button otherwise.
TEST(MsgBoxTest, ButtonsDefaultsAndDismissAnswers) {
  struct Case {
    int flags;
    std::vector<MsgBoxResult> buttons;
    MsgBoxResult default_answer;
    MsgBoxResult dismiss;
  } cases[] = {
      {kVbOkOnly | kVbInformation, {kVbOk}, kVbOk, kVbOk},
      {kVbOkCancel | kVbCritical, {kVbOk, kVbCancel}, kVbOk, kVbCancel},
      {kVbAbortRetryIgnore | kVbDefaultButton3,
       {kVbAbort, kVbRetry, kVbIgnore},
       kVbIgnore,
       kVbAbort},
      {kVbYesNoCancel | kVbDefaultButton2, {kVbYes, kVbNo, kVbCancel}, kVbNo, kVbCancel},
      {kVbYesNo | kVbInformation | kVbDefaultButton2, {kVbYes, kVbNo}, kVbNo, kVbNo},
      {kVbRetryCancel | kVbDefaultButton3, {kVbRetry, kVbCancel}, kVbRetry, kVbCancel},
  };
  for (const Case& c : cases) {
    // Tags any failure with the flags of the row being checked.
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(MsgBoxButtons(c.flags), c.buttons);
    EXPECT_EQ(MsgBoxDefaultAnswer(c.flags), c.default_answer);
    EXPECT_EQ(MsgBoxDismissAnswer(c.flags), c.dismiss);
  }
  EXPECT_EQ(MsgBoxIcon(kVbYesNo | kVbQuestion | kVbDefaultButton2), kVbQuestion);
}

// The string alternates description and patterns, and patterns split on ';'. A final description
// with no patterns gets "*.*", so five pieces make three filters.
TEST(FileFilterTest, PairsSplitIntoDescriptionsAndPatterns) {
  std::vector<FileFilter> filters =
      ParseFileFilter("Point Borrower Files (*.brw)|*.brw|Reports|*.200;*.864|Everything");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].description, "Point Borrower Files (*.brw)");
  EXPECT_THAT(filters[1].patterns, ElementsAre("*.200", "*.864"));
  EXPECT_THAT(filters[2].patterns, ElementsAre("*.*"));
}

}  // namespace
}  // namespace tarnwick
