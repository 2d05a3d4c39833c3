// The start-up sequence against the sandbox provider: silent login, the login dialog, the
// install folder, the setup link.
#include "control/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/sandbox/sandbox_server.h"
#include "control/control_fixture.h"
#include "los/point_fixture.h"
#include "platform/host_fs.h"
#include "settings/stored_password.h"
#include "ui/user_event.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;

class StartupTest : public testing::ControlTest {
 protected:
  void SetUp() override { server_.Start(); }
  void TearDown() override { server_.Stop(); }

  // The page's properties for a user, with the password remembered for a trusted server.
  PropertyBag Page(const std::string& user, const std::string& stored_password) {
    PropertyBag page;
    page.Write("ProviderID", "DEMO");
    page.Write("SubscriberID", "1001");
    page.Write("UserID", user);
    page.Write("URL", server_.BaseUrl());
    Store().SaveSetting("Login", "DEMO1001" + user, EncodeStoredPassword(stored_password));
    Store().SaveSetting("TrustedServers", server_.BaseUrl(), "True");
    return page;
  }

  sandbox::SandboxServer server_;
};

TEST_F(StartupTest, StoredPasswordLogsInWithoutTheDialog) {
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  EXPECT_TRUE(control.State().session.LoggedIn);
  EXPECT_TRUE(control.State().ScanReady);
  EXPECT_TRUE(host_.ModalForms().empty());
  EXPECT_TRUE(host_.MessageBoxes().empty());
  EXPECT_EQ(Store().GetSetting("LastLogin", "User"), "officer");
  EXPECT_EQ(Store().GetSetting("LastLogin", "Provider"), "DEMO");
  // The Point import templates wait in the export folder.
  const std::string& export_folder = control.State().Los.link.ExportFolder;
  EXPECT_TRUE(hostfs::IsFile(export_folder + "KAVRO.IMP")) << export_folder;
  EXPECT_TRUE(hostfs::IsFile(export_folder + "KAVRONEW.IMP"));
  auto& setup = control.Get<Label>("lblSetup");
  EXPECT_TRUE(setup.Enabled());
  EXPECT_EQ(setup.ToolTipText(), "Click here for setup options");
}

TEST_F(StartupTest, PointWorkstationGetsItsTemplates) {
  testing::PointInstallation point(sandbox_, {.version = "5.3"});
  Store().SaveSetting("InterfaceFile", "DEMO1001officer", "kavronet.vnd");
  MainForm& control = MakeControl(true);
  ASSERT_TRUE(control.State().Point.PointInstalled);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  ASSERT_TRUE(control.State().ScanReady);
  const std::string& export_folder = control.State().Los.link.ExportFolder;
  EXPECT_TRUE(hostfs::IsFile(export_folder + "KAVRO.IMP"));
  EXPECT_TRUE(hostfs::IsFile(export_folder + "KAVRONEW.IMP"));
  // The export template is written under the vendor's name where Point looks for it.
  EXPECT_TRUE(hostfs::IsFile(point.CreditDir() + "kavronet.EXP"));
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(StartupTest, RefusedLoginShowsTheMessageThenTheDialogWhoseCancelClosesTheWindow) {
  host_.ExpectMsgBox(kVbOk, "suspended");
  host_.ExpectModal(
      "Login", [this](Form& dialog) { host_.Perform(dialog, UserEvent::Click("CancelButton")); });
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("suspended", "Pass1234"));

  EXPECT_FALSE(control.State().session.LoggedIn);
  EXPECT_FALSE(control.State().ScanReady);
  EXPECT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_GE(host_.BrowserCloses(), 1);
  EXPECT_TRUE(host_.Unused().empty());
}

TEST_F(StartupTest, MissingInstallDriveBringsTheDriveDialog) {
  Store().SaveSetting("UserDefaults", "UseCustomDir", "True");
  Store().SaveSetting("UserDefaults", "InstallDir", "E:\\TRNWK\\");
  Store().SaveSetting("LS", "default", "True");
  host_.ExpectModal("frmInstall", [this](Form& dialog) {
    auto& drives = dialog.Get<ComboBox>("DriveList");
    for (int i = 0; i < drives.ListCount(); ++i) {
      if (drives.List(i).rfind("D:", 0) == 0)
        host_.Perform(dialog, UserEvent::Select("DriveList", i));
    }
    host_.Perform(dialog, UserEvent::Click("cmdSave"));
  });
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  EXPECT_TRUE(host_.Unused().empty());
  EXPECT_EQ(control.State().session.InstallDir, "D:\\TRNWK\\");
  EXPECT_TRUE(std::filesystem::is_directory(sandbox_.DriveD() / "TRNWK"));
  EXPECT_TRUE(control.State().session.LoggedIn);
  auto& setup = control.Get<Label>("lblSetup");
  EXPECT_FALSE(setup.Enabled());
  EXPECT_EQ(setup.ToolTipText(), "You don't have rights to access setup");
}

TEST_F(StartupTest, InstallFolderThatCannotBeMadeStopsStartUp) {
  sandbox_.Write("drive_c/blocked", "a file where the folder should be");
  Store().SaveSetting("UserDefaults", "UseCustomDir", "True");
  Store().SaveSetting("UserDefaults", "InstallDir", "C:\\blocked\\sub\\");
  host_.ExpectMsgBox(kVbOk, "Can't create directory 'C:\\blocked\\sub\\'");
  MainForm& control = MakeControl(true);
  control.UserControl_ReadProperties(Page("officer", "Pass1234"));

  EXPECT_FALSE(control.State().session.LoggedIn);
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
