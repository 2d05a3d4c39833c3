// The start-up sequence against the sandbox provider: silent login, the login dialog, the
// install folder, the setup link.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/sandbox/sandbox_server.h"
#include "control/control_fixture.h"
#include "los/point_fixture.h"
#include "platform/host_fs.h"
#include "server/trusted_servers.h"
#include "settings/stored_password.h"
#include "testing/main_form_access.h"
#include "ui/user_event.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;

// The real client, with a note of every address it was asked for.
class NotingClient : public HttpClient {
 public:
  // Wraps another client and records each request's URL, in order, before passing the request on
  // and returning its response unchanged.
  explicit NotingClient(std::unique_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  HttpClientResponse Send(const HttpClientRequest& request) override {
    // Noted before sending, so a request that fails still counts.
    urls.push_back(request.url);
    return inner_->Send(request);
  }
  std::vector<std::string> urls;

 private:
  std::unique_ptr<HttpClient> inner_;
};

// Replaces the base fixture's HTTP client with a NotingClient around it in the constructor, before
// any test body makes a control. The test reads the recorded URLs through sent_, while http_ keeps
// ownership.
class StartupTest : public testing::ControlTest {
 protected:
  StartupTest() {
    auto noting = std::make_unique<NotingClient>(std::move(http_));
    // Taken before the move, since noting is empty afterwards.
    sent_ = noting.get();
    http_ = std::move(noting);
  }
  // One sandbox server per test, started here and stopped in TearDown.
  void SetUp() override { server_.Start(); }
  void TearDown() override { server_.Stop(); }

  // The page's properties for a user, with the password remembered for this server.
  PropertyBag Page(const std::string& user, const std::string& stored_password) {
    // Besides the page properties, the password is stored under provider, subscriber, user and
    // this server's URL. A page pointed at another URL therefore finds no remembered password.
    PropertyBag page;
    page.Write("ProviderID", "DEMO");
    page.Write("SubscriberID", "1001");
    page.Write("UserID", user);
    page.Write("URL", server_.BaseUrl());
    RememberPassword(Store(), {"DEMO", "1001", user, stored_password, server_.BaseUrl()});
    return page;
  }

  sandbox::SandboxServer server_;
  NotingClient* sent_ = nullptr;
};

// With a remembered password, ReadProperties alone logs in and starts scanning, with no dialog or
// message box. The last login is recorded.
TEST_F(StartupTest, StoredPasswordLogsInWithoutTheDialog) {
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  EXPECT_TRUE(testing::StateOf(control).session.LoggedIn);
  EXPECT_TRUE(testing::StateOf(control).Scan.Ready());
  EXPECT_TRUE(host_.ModalForms().empty());
  EXPECT_TRUE(host_.MessageBoxes().empty());
  EXPECT_EQ(Store().GetSetting("LastLogin", "User"), "officer");
  EXPECT_EQ(Store().GetSetting("LastLogin", "Provider"), "DEMO");
  // The Point import templates wait in the export folder.
  const std::string& export_folder = testing::StateOf(control).Los.link.ExportFolder;
  // The folder ends in a separator, so file names are appended directly.
  EXPECT_TRUE(sandbox_.Files().IsFile(export_folder + "KAVRO.IMP")) << export_folder;
  EXPECT_TRUE(sandbox_.Files().IsFile(export_folder + "KAVRONEW.IMP"));
  auto& setup = control.Get<Label>("lblSetup");
  EXPECT_TRUE(setup.Enabled());
  EXPECT_EQ(setup.ToolTipText(), "Click here for setup options");
}

// The settings reload makes an empty provider "0"; the export folder is that provider's, the
// one the options dialog builds too, not "...Tarnwick\\jdoe\\".
TEST_F(StartupTest, AnEmptyProviderGetsTheExportFolderOfProviderZero) {
  MainForm& control = MakeControl();
  Session& session = testing::StateOf(control).session;
  // With provider "", the settings key is built from "0": "0" + "1001" + "officer" gives
  // "01001officer". Turning the common export folder off for that key makes the folder per
  // provider and user: InstallDir + "0\\officer\\".
  session.identity = {"", "1001", "officer", "Pass1234", server_.BaseUrl()};
  session.LoggedIn = true;
  Store().SaveSetting("UseCommonExportDir", "01001officer", "False");
  // AlwaysAnswer dismisses that box however often it appears.
  host_.AlwaysAnswer("Error Downloading Product List", kVbOk);  // no such provider there
  testing::PrepareLosAfterLogin(control);
  EXPECT_EQ(session.identity.provider_id, "0");
  EXPECT_EQ(testing::StateOf(control).Los.link.ExportFolder, session.InstallDir + "0\\officer\\");
}

TEST_F(StartupTest, PointWorkstationGetsItsTemplates) {
  testing::PointInstallation point(sandbox_, {.version = "5.3"});
  // The vendor file's base name gives the export template's name: "kavronet.vnd" becomes
  // "kavronet.EXP" in Point's credit folder.
  Store().SaveSetting("InterfaceFile", "DEMO1001officer", "kavronet.vnd");
  MainForm& control = MakeControl(true);
  ASSERT_TRUE(testing::StateOf(control).Point.PointInstalled);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  ASSERT_TRUE(testing::StateOf(control).Scan.Ready());
  const std::string& export_folder = testing::StateOf(control).Los.link.ExportFolder;
  EXPECT_TRUE(sandbox_.Files().IsFile(export_folder + "KAVRO.IMP"));
  EXPECT_TRUE(sandbox_.Files().IsFile(export_folder + "KAVRONEW.IMP"));
  // The export template is written under the vendor's name where Point looks for it.
  EXPECT_TRUE(sandbox_.Files().IsFile(point.CreditDir() + "kavronet.EXP"));
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(StartupTest, RefusedLoginShowsTheMessageThenTheDialogWhoseCancelClosesTheWindow) {
  // Queued in the order they must come: the refusal message, then the Login dialog, whose Cancel
  // closes the window.
  host_.ExpectMsgBox(kVbOk, "suspended");
  host_.ExpectModal(
      "Login", [this](Form& dialog) { host_.Perform(dialog, UserEvent::Click("CancelButton")); });
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("suspended", "Pass1234"));

  EXPECT_FALSE(testing::StateOf(control).session.LoggedIn);
  EXPECT_FALSE(testing::StateOf(control).Scan.Ready());
  EXPECT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_GE(host_.BrowserCloses(), 1);
  EXPECT_TRUE(host_.Unused().empty());
}

TEST_F(StartupTest, MissingInstallDriveBringsTheDriveDialog) {
  // The stored install folder is on drive E:, which the drive dialog replaces with the first D:
  // entry. Settings are locked, so this officer gets a disabled Setup label.
  Store().SaveSetting("UserDefaults", "UseCustomDir", "True");
  Store().SaveSetting("UserDefaults", "InstallDir", "E:\\TRNWK\\");
  Store().SaveSetting("LS", "default", "True");
  host_.ExpectModal("frmInstall", [this](Form& dialog) {
    auto& drives = dialog.Get<ComboBox>("DriveList");
    for (int i = 0; i < drives.ListCount(); ++i) {
      // rfind at position 0 tests for the "D:" prefix only.
      if (drives.List(i).rfind("D:", 0) == 0)
        host_.Perform(dialog, UserEvent::Select("DriveList", i));
    }
    host_.Perform(dialog, UserEvent::Click("cmdSave"));
  });
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  EXPECT_TRUE(host_.Unused().empty());
  EXPECT_EQ(testing::StateOf(control).session.InstallDir, "D:\\TRNWK\\");
  EXPECT_TRUE(std::filesystem::is_directory(sandbox_.DriveD() / "TRNWK"));
  EXPECT_TRUE(testing::StateOf(control).session.LoggedIn);
  auto& setup = control.Get<Label>("lblSetup");
  EXPECT_FALSE(setup.Enabled());
  EXPECT_EQ(setup.ToolTipText(), "You don't have rights to access setup");

  // The choice is kept, also through teardown: the next start asks nothing.
  control.UserControl_Terminate();
  // The choice is stored under the per-user key. The next control has no drive dialog queued, so
  // it must read D: without asking.
  EXPECT_EQ(Store().GetSetting("InstallDir", "DEMO1001officer"), "D:\\TRNWK\\");
  MainForm& next = MakeControl();
  next.UserControl_ReadProperties(Page("officer", "Pass1234"));
  EXPECT_EQ(testing::StateOf(next).session.InstallDir, "D:\\TRNWK\\");
}

TEST_F(StartupTest, AServerNotTrustedGetsNoLoginBeforeTheDialog) {
  PropertyBag page = Page("officer", "Pass1234");
  // Set after Page(), so the remembered password belongs to the base URL, not this one. No request
  // may go out before the dialog or after its Cancel.
  page.Write("URL", server_.BaseUrl() + "other/");
  host_.ExpectModal("Login", [this](Form& dialog) {
    EXPECT_TRUE(sent_->urls.empty()) << sent_->urls.front();
    host_.Perform(dialog, UserEvent::Click("CancelButton"));
  });
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(page);

  EXPECT_TRUE(host_.Unused().empty());
  EXPECT_TRUE(host_.MessageBoxes().empty());
  EXPECT_FALSE(testing::StateOf(control).session.LoggedIn);
  EXPECT_TRUE(sent_->urls.empty()) << "nor after it was cancelled: " << sent_->urls.front();
  EXPECT_GE(host_.BrowserCloses(), 1);
}

TEST_F(StartupTest, AnUnreadableStoredSettingGivesWayToItsDefaultOnceAndIsRepaired) {
  // "maybe" is not a boolean and 99999 is refused as a timeout, so False and 45 are used. lblError
  // names both settings, and Terminate writes the defaults back.
  Store().SaveSetting("AutoPrint", "DEMO1001officer", "maybe");
  Store().SaveSetting("MailboxTimeout", "DEMO1001officer", "99999");
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  EXPECT_TRUE(testing::StateOf(control).Scan.Ready()) << "scanning starts";
  EXPECT_TRUE(host_.MessageBoxes().empty());
  EXPECT_FALSE(testing::StateOf(control).session.Settings.AutoPrint);
  EXPECT_EQ(testing::StateOf(control).session.Settings.MailboxTimeout, 45);
  auto& error = control.Get<Label>("lblError");
  EXPECT_TRUE(error.Visible());
  EXPECT_THAT(error.Caption(), HasSubstr("\"AutoPrint\", \"MailboxTimeout\""));
  control.UserControl_Terminate();
  EXPECT_EQ(Store().GetSetting("AutoPrint", "DEMO1001officer"), "False");
  EXPECT_EQ(Store().GetSetting("MailboxTimeout", "DEMO1001officer"), "45");
}

TEST_F(StartupTest, InstallFolderThatCannotBeMadeStopsStartUp) {
  sandbox_.Write("drive_c/blocked", "a file where the folder should be");
  Store().SaveSetting("UserDefaults", "UseCustomDir", "True");
  Store().SaveSetting("UserDefaults", "InstallDir", "C:\\blocked\\sub\\");
  host_.ExpectMsgBox(kVbOk, "Can't create directory 'C:\\blocked\\sub\\'");
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  EXPECT_FALSE(testing::StateOf(control).session.LoggedIn);
  EXPECT_EQ(host_.MessageBoxes().at(0).title, "Error!");
  auto& error = control.Get<Label>("lblError");
  EXPECT_TRUE(error.Visible());
  EXPECT_EQ(error.ForeColor(), kColorRed);
  EXPECT_THAT(error.Caption(), HasSubstr("Can't create directory"));
  EXPECT_FALSE(control.Get<Label>("lblSetup").Visible());
  EXPECT_FALSE(control.Get<Timer>("ScanTimer").Enabled());
}

}  // namespace
}  // namespace tarnwick
