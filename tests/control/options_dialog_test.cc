// The Options dialog against the sandbox provider (its product and LOS lists) on a Point
// workstation laid out in the sandbox.
#include "control/options_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "control/control_state.h"
#include "los/point_environment.h"
#include "los/point_fixture.h"
#include "los/recording_program_starter.h"
#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "server/product_list.h"
#include "server/server_fixture.h"
#include "settings/reg_file.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;

// Fixture that opens the Options dialog against the sandbox server and a Point workstation. It
// gives tests helpers that drive controls through the host, as user events do, and read back the
// session settings or the stored ones.
class OptionsTest : public testing::ServerFixture {
 protected:
  // Rights start empty, which is the plain-user case. Tests that need provider or supervisor views
  // set Rights before calling Open, because the dialog reads them when it is built.
  OptionsTest() {
    state_.session.identity = session_.identity;
    state_.session.SetupMode = true;
    state_.session.LoggedIn = true;
    state_.session.Rights = {};
    state_.PageBaseUrl = server_.BaseUrl() + "Tarnwick/";
    // point_ is declared before state_, so its installation is already in the sandbox when this
    // body runs and discovery finds winpoint.ini.
    state_.Point = DiscoverPointEnvironment(sandbox_.Files());
    // The session settings start equal to the stored ones. Stored() reloads separately, so tests
    // can tell in-memory changes from saved ones.
    LoadUserSettings(store_, state_.session.identity, Settings());
  }

  // The dialog, opened (loaded and shown) as the setup login opens it.
  Options& Open(OptionsServices services = {}) {
    // Without a starter of its own, the dialog records program starts in programs_ instead of
    // launching anything.
    if (services.programs == nullptr) services.programs = &programs_;
    // emplace destroys the dialog of any earlier Open, so a reference taken from a previous Open
    // must not be used after this one. The callback marks that the control would scan again once
    // the dialog closes.
    dialog_.emplace(OptionsContext{state_.session, state_.Los, state_.Point, state_.PageBaseUrl,
                                   los_list_, [this] { scanning_again_ = true; }},
                    ports_, std::move(services));
    dialog_->Show();
    return *dialog_;
  }
  // The drive dialog the install-drive box opens: drive D: chosen and saved.
  void ExpectDriveDChosen() {
    // The handler runs when frmInstall is shown modally. It selects each D: entry and then saves.
    // Tests create drive D first, so the list has such an entry.
    host_.ExpectModal("frmInstall", [this](Form& install) {
      auto& drives = install.Get<ComboBox>("DriveList");
      for (int i = 0; i < drives.ListCount(); ++i) {
        if (drives.List(i).starts_with("D:"))
          host_.Perform(install, UserEvent::Select("DriveList", i));
      }
      host_.Perform(install, UserEvent::Click("cmdSave"));
    });
  }

  // kNoIndex addresses a control that is not part of a control array.
  void Click(const std::string& control, int index = kNoIndex) {
    host_.Perform(*dialog_, UserEvent::Click(control, index));
  }
  void SelectLos(const std::string& name) {
    auto& list = dialog_->Get<ComboBox>("cmbLOS");
    for (int i = 0; i < list.ListCount(); ++i) {
      // ItemData holds the catalogue slot, and the match is on the slot name rather than the
      // visible text. For example, harborlos is shown as "Harbor Lending Desk (X12)".
      if (state_.Los.catalogue.Slot(list.ItemData(i)).name == name) {
        host_.Perform(*dialog_, UserEvent::Select("cmbLOS", i));
        return;
      }
    }
    // Reached only when no entry's slot has that name. FAIL also returns from this helper.
    FAIL() << "no LOS " << name;
  }
  bool Shown(const std::string& control, int index = kNoIndex) {
    // Find's result is dereferenced directly, so the control and index must exist in the dialog.
    return dialog_->Find(control, index)->Visible();
  }
  UserSettings& Settings() { return state_.session.Settings; }
  // Reads a fresh copy from store_ on every call, so it shows only what has been saved, never
  // unsaved session changes.
  UserSettings Stored() {
    SessionIdentity identity = state_.session.identity;
    UserSettings stored;
    LoadUserSettings(store_, identity, stored);
    return stored;
  }
  // LOS.ini of the install folder, and the catalogue LOS's own prelink program.
  void InstallLosPackage(const std::string& installed_date, bool with_prelink = true) {
    // InstallDir ends in a backslash, such as "D:\\TRNWK\\", so the file name is simply appended.
    const std::string ini = state_.session.InstallDir + "LOS.ini";
    SetIniValue(sandbox_.Files(), ini, "X12DEMO Prelink", "Command1", "x12demo\\prelink.exe");
    SetIniValue(sandbox_.Files(), ini, "X12DEMO Setup", "Command1", "x12demo\\setup.exe");
    // The Install Date is what CatalogueLosInstallState compares with the list entry's date to
    // choose Install, Update or Reinstall.
    SetIniValue(sandbox_.Files(), ini, "X12DEMO Install", "Date", installed_date);
    SetIniValue(sandbox_.Files(), ini, "X12DEMO Settings", "Scan Path", "C:\\X12\\SCAN\\");
    // The scan folder is created so OK finds it; ALosWhoseScanFolderIsMissingIsReportedOnOk
    // removes it to get the error.
    EnsureDirectory(sandbox_.Files(), "C:\\X12\\SCAN\\", true);
    // Leaving prelink.exe out is the case in which the setup button stays disabled.
    if (with_prelink) sandbox_.Write("drive_c/Program Files/Tarnwick/x12demo/prelink.exe", "");
  }

  testing::PointInstallation point_{sandbox_};
  ControlState state_;
  XmlDocument los_list_;
  // The dialog has closed and the control would scan again.
  bool scanning_again_ = false;
  testing::RecordingProgramStarter programs_;
  // Held in an optional so each Open can build a fresh dialog in place.
  std::optional<Options> dialog_;
};

TEST_F(OptionsTest, RightsDecideWhatTheDialogShows) {
  struct Case {
    const char* who;
    LoginRights rights;
    bool card_lock;
    OptionsRightsView view;
  };
  // Provider rows show every control, with or without card lock. For user and supervisor, card
  // lock hides the first three fields: chkOptions 2, chkOptions 6 and the card frame.
  const Case cases[] = {
      {"user", {false, false}, false, {true, false, true, false, false, false}},
      {"user, card lock", {false, false}, true, {false, false, false, false, false, false}},
      {"supervisor", {false, true}, false, {true, false, true, true, true, true}},
      {"supervisor, card lock", {false, true}, true, {false, false, false, true, true, true}},
      {"provider", {true, false}, false, {true, true, true, true, true, true}},
      {"provider, card lock", {true, false}, true, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    state_.session.Rights = c.rights;
    Settings().FCC = c.card_lock;
    Open();
    // The fields are listed in OptionsRightsView's order, so the shown controls compare directly
    // with the expected view.
    const OptionsRightsView shown{Shown("chkOptions", 2),   Shown("chkOptions", 6),
                                  Shown("FrameCreditCard"), Shown("cmdSetDefaults"),
                                  Shown("chkLockSettings"), Shown("cmdExportSettings")};
    EXPECT_EQ(shown, c.view);
    // The pure OptionsRightsFor must agree with what the dialog actually shows for the same rights
    // and card lock.
    EXPECT_EQ(OptionsRightsFor(c.rights, c.card_lock), c.view);
  }
}

TEST_F(OptionsTest, ShownFramesStackAndHiddenOnesTakeNoRoom) {
  state_.session.Rights = {true, false};
  Options& dialog = Open();
  auto check_stack = [&](const char* when) {
    SCOPED_TRACE(when);
    const char* order[] = {"frameLOS",      "frameInterface",  "FrameLOSSetup", "FrameGeneral",
                           "FrameAdvanced", "FrameCreditCard", "FrameBottom"};
    const Frame* previous = nullptr;
    for (const char* name : order) {
      const auto& frame = dialog.Get<Frame>(name);
      // Hidden frames are skipped and previous is not moved, so the next visible frame is measured
      // from the last visible one.
      if (!frame.Visible()) continue;
      if (previous != nullptr) {
        // Worked: if frameLOS has top 0 and height 1000, the next visible frame's top must be
        // 1120. After any other frame, the gap is 60.
        const long gap = previous->Name() == "frameLOS" ? 120 : 60;
        EXPECT_EQ(frame.Top(), previous->Top() + previous->Height() + gap) << name;
      }
      previous = &frame;
    }
    const auto& bottom = dialog.Get<Frame>("FrameBottom");
    // The dialog's height ends 600 below the bottom frame whichever frames are shown.
    EXPECT_EQ(dialog.Height(), bottom.Top() + bottom.Height() + 600);
  };
  // Point: the vendor frame, no LOS setup frame, no advanced settings yet.
  EXPECT_TRUE(Shown("frameInterface"));
  EXPECT_FALSE(Shown("FrameLOSSetup"));
  EXPECT_FALSE(Shown("FrameAdvanced"));
  check_stack("Point");
  // Kept so the advanced frame can be checked to add exactly its own height plus the 60 gap.
  const long closed_height = dialog.Height();

  Click("cmdAdvanced");
  EXPECT_EQ(dialog.Get<Button>("cmdAdvanced").Caption(), "Advanced <<");
  EXPECT_TRUE(Shown("FrameAdvanced"));
  check_stack("advanced");
  const auto& advanced = dialog.Get<Frame>("FrameAdvanced");
  const auto& point_frame = dialog.Get<Frame>("FramePointAdvanced");
  // With Point chosen, the advanced frame ends 50 below the Point-only sub-frame.
  EXPECT_EQ(advanced.Height(), point_frame.Top() + point_frame.Height() + 50);
  EXPECT_EQ(dialog.Height(), closed_height + advanced.Height() + 60);

  // A catalogue LOS: its setup frame instead of the vendor's; the advanced frame ends at its
  // last check box.
  SelectLos("x12demo");
  EXPECT_FALSE(Shown("frameInterface"));
  EXPECT_TRUE(Shown("FrameLOSSetup"));
  EXPECT_TRUE(Shown("btnGetLOSDownload"));
  const auto& drive = dialog.Get<CheckBox>("chkOptions", 12);
  // With a catalogue LOS, the same 50 margin is measured from check box 12 instead, so the frame's
  // height changes with the chosen LOS.
  EXPECT_EQ(advanced.Height(), drive.Top() + drive.Height() + 50);
  check_stack("catalogue LOS");

  Click("cmdAdvanced");
  EXPECT_EQ(dialog.Get<Button>("cmdAdvanced").Caption(), "Advanced >>");
  EXPECT_FALSE(Shown("FrameAdvanced"));
  check_stack("advanced closed");
}

TEST_F(OptionsTest, TimeoutTakesDigitsAndHoldsItsRange) {
  const struct {
    const char* typed;
    const char* left;
  } cases[] = {{"0", "45"},   {"500", "45"}, {"301", "45"}, {"300", "300"}, {"1", "1"},
               {"-20", "20"}, {"abc", "45"}, {"", "45"},    {"2.5", "2.5"}, {"1e400", "45"}};
  Options& dialog = Open();
  auto& timeout = dialog.Get<TextBox>("txtTimeout");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    host_.Perform(dialog, UserEvent::Change("txtTimeout", c.typed));
    // Moving focus away is what makes the dialog check the typed value.
    host_.Perform(dialog, UserEvent::Focus("cmbOptions"));
    EXPECT_EQ(timeout.Text(), c.left);
  }
  // Entering the field selects its number, so typing replaces it; keys other than digits and
  // Backspace are dropped as they are typed.
  for (int key : {'1', 'x', '-', '.', '2', ' ', '0'}) {
    host_.Perform(dialog, UserEvent::KeyPress("txtTimeout", key));
  }
  EXPECT_EQ(timeout.Text(), "120");
  host_.Perform(dialog, UserEvent::KeyPress("txtTimeout", 8));
  EXPECT_EQ(timeout.Text(), "12");
}

TEST_F(OptionsTest, OkSavesExactlyWhatTheControlsShowAndCancelNothing) {
  state_.session.Rights = {true, false};
  // Read from the store before any Open, as the baseline both halves compare against.
  const UserSettings before = Stored();
  // Every control moved off its stored value.
  auto change_everything = [&](Options& dialog) {
    Click("cmdAdvanced");
    // The request type question first: while it is on, the joint choice is disabled.
    for (int index : {13, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) Click("chkOptions", index);
    Click("OptButton", 1);
    Click("chkLockSettings");
    host_.Perform(dialog, UserEvent::Change("txtTimeout", "120"));
    host_.Perform(dialog, UserEvent::Change("txtPointDefaultBRWDir", "C:\\POINT\\BRW\\"));
    host_.Perform(dialog, UserEvent::Select("cmbOptions", 1));
  };

  Options& cancelled = Open();
  change_everything(cancelled);
  Click("CancelButton");
  EXPECT_FALSE(cancelled.Visible());
  EXPECT_TRUE(scanning_again_);
  // Cancel must leave both the stored settings and the session copy unchanged, although every
  // control was moved.
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Settings(), before);

  scanning_again_ = false;
  Options& confirmed = Open();
  change_everything(confirmed);
  Click("OKButton");
  EXPECT_FALSE(confirmed.Visible());
  EXPECT_TRUE(scanning_again_);
  UserSettings expected = before;
  expected.IncludeZeroBalances = !before.IncludeZeroBalances;
  expected.PromptForProduct = !before.PromptForProduct;
  expected.PromptForCreditCard = !before.PromptForCreditCard;
  expected.AutoviewReports = !before.AutoviewReports;
  expected.UseNonIE = !before.UseNonIE;
  expected.AutoLogin = !before.AutoLogin;
  expected.FCC = !before.FCC;
  expected.AutoPrint = !before.AutoPrint;
  expected.UseCommonExportDir = !before.UseCommonExportDir;
  expected.UseLOSMaritialStatus = !before.UseLOSMaritialStatus;
  expected.CreateShortcut = !before.CreateShortcut;
  expected.UseAllAddAndEmp = !before.UseAllAddAndEmp;
  expected.AskRequestType = !before.AskRequestType;
  // The values that are not negations of before come from the controls the test set: OptButton 1,
  // chkLockSettings, the typed timeout and folder, and product list entry 1. The vendor file is
  // taken from what the dialog saves.
  expected.AlwaysUseJoint = true;
  expected.LS = true;
  expected.MailboxTimeout = 120;
  expected.DefaultPointBRWDir = "C:\\POINT\\BRW\\";
  expected.DefaultProductID = "102";
  expected.InterfaceFile = "kavronet.vnd";
  EXPECT_EQ(Stored(), expected);
  // The vendor's template now points at this workstation's export folder.
  EXPECT_EQ(state_.Los.link.ExportFolder, "C:\\Program Files\\Tarnwick\\DEMO\\officer\\");
  EXPECT_TRUE(sandbox_.Files().IsDirectory(state_.Los.link.ExportFolder));
}

TEST_F(OptionsTest, ASettingTheWorkstationLocksIsShownGreyedAndAChangeOfItRefused) {
  state_.session.Rights = {true, false};
  const std::string branch = "[" + std::string(kRegBranchKey) + "\\";
  sandbox_.Write("xdg/tarnwick/workstation.reg",
                 std::string(kRegFileHeader) + "\r\n\r\n" + branch +
                     "UserDefaults]\r\n\"MailboxTimeout\"=\"90\"\r\n\r\n" + branch +
                     "Locked]\r\n\"MailboxTimeout\"=\"True\"\r\n\"AutoPrint\"=\"True\"\r\n"
                     "\"AlwaysUseJoint\"=\"True\"\r\n");
  // The user's own value, 30, differs from the workstation's 90, so the test can tell which one
  // the dialog shows and which one it saves.
  store_.SaveSetting("MailboxTimeout", "DEMO1001officer", "30");
  LoadUserSettings(store_, state_.session.identity, Settings());
  // With the question off, the joint buttons would be enabled, so only the AlwaysUseJoint lock can
  // grey them.
  Settings().AskRequestType = false;  // the request type is chosen here: its buttons enabled
  Options& dialog = Open();
  EXPECT_EQ(dialog.Get<TextBox>("txtTimeout").Text(), "90");
  // The locked ones are greyed out, whatever else would enable them; the others are not.
  EXPECT_FALSE(dialog.Get<TextBox>("txtTimeout").Enabled());
  EXPECT_FALSE(dialog.Get<CheckBox>("chkOptions", 7).Enabled());
  EXPECT_TRUE(dialog.Get<CheckBox>("chkOptions", 3).Enabled());
  EXPECT_TRUE(dialog.Get<CheckBox>("chkOptions", 9).Enabled());
  EXPECT_FALSE(dialog.Get<OptionButton>("OptButton", 0).Enabled());
  EXPECT_FALSE(dialog.Get<OptionButton>("OptButton", 1).Enabled());

  // The page cannot change it; one made before the lock came (rolled out while the dialog was
  // open) is put back at OK, and the person told.
  EXPECT_EQ(dialog.Deliver(UserEvent::Change("txtTimeout", "120")), DeliverResult::kUnavailable);
  // SetText bypasses event delivery, standing for a change made before the lock arrived.
  dialog.Get<TextBox>("txtTimeout").SetText("120");
  // The first OK is refused: the message names the setting and the file, the dialog stays open,
  // the field goes back to 90, and no rescan is signalled.
  host_.ExpectMsgBox(kVbOk, "\"MailboxTimeout\" is set for this workstation by its administrator");
  Click("OKButton");
  ASSERT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_THAT(host_.MessageBoxes()[0].text, HasSubstr("workstation.reg"));
  EXPECT_TRUE(dialog.Visible());
  EXPECT_EQ(dialog.Get<TextBox>("txtTimeout").Text(), "90");
  EXPECT_FALSE(scanning_again_);

  Click("OKButton");
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(Stored().MailboxTimeout, 90);
  // The saved value comes from the workstation lock. The user's own entry under their key is not
  // rewritten.
  EXPECT_EQ(store_.GetSetting("MailboxTimeout", "DEMO1001officer"), "30") << "left as it was";
}

TEST_F(OptionsTest, RequestTypeQuestionDisablesTheJointChoice) {
  Settings().AskRequestType = true;
  Open();
  // The first pass sees the question on. Clicking box 13 turns it off, so the second pass expects
  // the joint controls enabled.
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    EXPECT_EQ(dialog_->Get<OptionButton>("OptButton", 0).Enabled(), !asked);
    EXPECT_EQ(dialog_->Get<OptionButton>("OptButton", 1).Enabled(), !asked);
    EXPECT_EQ(dialog_->Get<CheckBox>("chkOptions", 9).Enabled(), !asked);
    Click("chkOptions", 13);
  }
}

TEST_F(OptionsTest, OkRefusesAPointWorkstationWithoutPointOrVendor) {
  // No winpoint.ini: the vendor list says so and OK keeps the dialog open.
  state_.Point = PointEnvironment{};
  Options& dialog = Open();
  EXPECT_EQ(dialog.Get<ComboBox>("cmbInterface").Text(), kNoWinpointItem);
  host_.ExpectMsgBox(kVbOk, "Unable to find the winpoint.ini file.");
  Click("OKButton");
  EXPECT_TRUE(dialog.Visible());
  EXPECT_FALSE(scanning_again_);

  // Point without any vendor chosen.
  state_.Point = DiscoverPointEnvironment(sandbox_.Files());
  // other.vnd matches no vendor in the list, so no vendor ends up selected.
  Settings().InterfaceFile = "other.vnd";
  // This Open replaces the earlier dialog, so the rest of the test uses dialog_ rather than the
  // old reference.
  Open();
  host_.ExpectMsgBox(kVbOk, "Please select a Point Interface Vendor From the list.");
  Click("OKButton");
  EXPECT_TRUE(dialog_->Visible());
}

TEST_F(OptionsTest, CatalogueLosInstallState) {
  struct Case {
    const char* name;
    std::optional<std::string> installed;  // the package's date; none: no LOS.ini
    bool prelink;
    const char* caption;
    bool setup_enabled;
    bool url_recorded = true;
  };
  // The list's entry is dated 3/14/2024.
  const Case cases[] = {
      {"no package", std::nullopt, false, "Install", false},
      {"installed, same date", "3/14/2024", true, "Reinstall", true},
      {"installed, older date", "1/2/2024", true, "Update", true},
      {"installed, newer date", "12/31/2024", true, "Reinstall", true},
      {"older, prelink missing", "1/2/2024", false, "Update", false},
      {"unreadable date", "someday", true, "Install", false, false},
      {"same date, two-digit year", "3/14/24", true, "Reinstall", true},
      {"older date, month name", "Jan 2, 2024", true, "Update", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole install tree is wiped so each case starts without an LOS.ini or a prelink left by
    // the case before.
    std::filesystem::remove_all(sandbox_.DriveC() / "Program Files" / "Tarnwick");
    // The install folder itself is recreated because the chosen LOS is written to its LOS.ini.
    EnsureDirectory(sandbox_.Files(), state_.session.InstallDir, true);
    if (c.installed) InstallLosPackage(*c.installed, c.prelink);
    Options& dialog = Open();
    SelectLos("x12demo");
    EXPECT_EQ(dialog.Get<Button>("btnGetLOSDownload").Caption(), c.caption);
    EXPECT_EQ(dialog.Get<Button>("btnPrelinkSetup").Enabled(), c.setup_enabled);
    if (c.installed) {
      // The choice is recorded for the LOS's own programs.
      const std::string ini = state_.session.InstallDir + "LOS.ini";
      EXPECT_EQ(GetIniValue(sandbox_.Files(), ini, "Current LOS", "LOSFILETYPE", ""), "X12DEMO");
      // Skipped for the unreadable-date case, which does not check the URL.
      if (c.url_recorded) {
        EXPECT_THAT(GetIniValue(sandbox_.Files(), ini, "Tarnwick Settings", "URL", ""),
                    HasSubstr("TARNWICK/TARNWICK.ASP?P=DEMO&S=1001&U=officer"));
      }
    }
  }
}

TEST_F(OptionsTest, DownloadWatchesForThePackageAndSetupStartsIt) {
  Options& dialog = Open();
  SelectLos("x12demo");
  auto& timer = dialog.Get<Timer>("tmrValidateLOS");
  EXPECT_FALSE(timer.Enabled());
  Click("btnGetLOSDownload");
  ASSERT_EQ(host_.OpenedWindows().size(), 1u);
  // The download is opened as a window on the server's setup path, not fetched by the dialog
  // itself.
  EXPECT_EQ(host_.OpenedWindows()[0].path, server_.BaseUrl() + "Tarnwick/setup/x12demo-setup.exe");
  EXPECT_TRUE(timer.Enabled());

  // The package arrives; the next tick finds it.
  InstallLosPackage("3/14/2024");
  // One tick after the package appears is enough to recheck it. The timer stays on while a
  // catalogue LOS is chosen.
  timer.RaiseTimer();
  EXPECT_EQ(dialog.Get<Button>("btnGetLOSDownload").Caption(), "Reinstall");
  EXPECT_TRUE(timer.Enabled());

  Click("btnPrelinkSetup");
  EXPECT_FALSE(timer.Enabled());
  // Setup starts the package's setup.exe, not its prelink, and stops the watch.
  EXPECT_EQ(programs_.Starts(),
            std::vector<std::string>{"C:\\Program Files\\Tarnwick\\x12demo\\setup.exe"});

  // A setup that cannot start says so.
  programs_.SetStartable(false);
  host_.ExpectMsgBox(kVbOk, "could not be started");
  Click("btnPrelinkSetup");

  // Choosing Point again stops the watch at its next tick.
  Click("btnGetLOSDownload");
  SelectLos("point36");
  timer.RaiseTimer();
  EXPECT_FALSE(timer.Enabled());
}

TEST_F(OptionsTest, TheDefaultProductChosenSurvivesAProductFileRefresh) {
  // The LOS package's download also refreshes the product file: its answer must not take
  // the place of the product list the choice is looked up in.
  Open();
  // The product is chosen before the download, so the refresh that the download triggers must not
  // clear it.
  host_.Perform(*dialog_, UserEvent::Select("cmbOptions", 1));
  SelectLos("x12demo");
  Click("btnGetLOSDownload");
  Click("OKButton");
  EXPECT_EQ(Stored().DefaultProductID, "102");
}

TEST_F(OptionsTest, OkWithACatalogueLosRecordsItAndLoadsItsSettings) {
  Options& dialog = Open();
  SelectLos("harborlos");
  Click("OKButton");
  EXPECT_FALSE(dialog.Visible());
  EXPECT_TRUE(scanning_again_);
  EXPECT_EQ(Stored().LOS, "harborlos");
  EXPECT_EQ(Stored().LOSDescription, "Harbor Lending Desk (X12)");
  // No LOS.ini yet: nothing to load, and nothing missing.
  EXPECT_TRUE(state_.Los.LosReady);

  // Opened again, the dialog shows that LOS with its frames.
  Open();
  EXPECT_EQ(dialog_->Get<ComboBox>("cmbLOS").Text(), "Harbor Lending Desk (X12)");
  EXPECT_FALSE(Shown("frameInterface"));
  EXPECT_TRUE(Shown("FrameLOSSetup"));
}

TEST_F(OptionsTest, ALosWhoseScanFolderIsMissingIsReportedOnOk) {
  InstallLosPackage("3/14/2024");
  std::filesystem::remove_all(sandbox_.DriveC() / "X12" / "SCAN");
  Open();
  SelectLos("x12demo");
  host_.ExpectMsgBox(kVbOk, "Error -1024: Scan/Prelink Import directory does not exist");
  Click("OKButton");
  // Unused() being empty shows that the expected error box was actually shown.
  EXPECT_TRUE(host_.Unused().empty());
  ASSERT_FALSE(host_.MessageBoxes().empty());
  EXPECT_EQ(host_.MessageBoxes().back().title, "An error has occurred");
  EXPECT_EQ(host_.MessageBoxes().back().flags, kVbCritical);
  // A missing scan folder leaves the LOS not ready even though the dialog went through OK.
  EXPECT_FALSE(state_.Los.LosReady);
}

TEST_F(OptionsTest, InstallToSpecificDrive) {
  const std::string default_dir = state_.session.InstallDir;
  std::filesystem::create_directories(sandbox_.DriveD());
  Options& dialog = Open();
  Click("cmdAdvanced");
  auto& drive = dialog.Get<CheckBox>("chkOptions", 12);
  EXPECT_EQ(drive.Caption(), kInstallSpecificDriveCaption);

  ExpectDriveDChosen();
  // Leaving the old folder in place.
  host_.ExpectMsgBox(kVbNo, "The current Install Directory");
  Click("chkOptions", 12);
  // The new install folder takes effect at once in the session and in its settings, before OK. The
  // check box caption gains the drive letter.
  EXPECT_EQ(state_.session.InstallDir, "D:\\TRNWK\\");
  EXPECT_EQ(Settings().InstallDir, "D:\\TRNWK\\");
  EXPECT_EQ(drive.Caption(), "Install to Specific Drive (D:)");

  // Unticked: the default folder at once, before OK.
  Click("chkOptions", 12);
  EXPECT_EQ(state_.session.InstallDir, default_dir);
  // An empty InstallDir setting stands for the default folder; the session holds the full default
  // path.
  EXPECT_EQ(Settings().InstallDir, "");
  EXPECT_EQ(drive.Caption(), kInstallSpecificDriveCaption);

  // A cancelled drive choice leaves the box unticked.
  host_.ExpectModal("frmInstall",
                    [&](Form& install) { host_.Perform(install, UserEvent::Click("cmdCancel")); });
  Click("chkOptions", 12);
  EXPECT_FALSE(drive.Checked());
}

// The window's close box is Cancel: scanning goes on and the drive choice is undone.
TEST_F(OptionsTest, CancelAndTheCloseBoxPutBackTheInstallFolderTheDriveChoiceChanged) {
  std::filesystem::create_directories(sandbox_.DriveD());
  for (UserEvent leave : {UserEvent::Click("CancelButton"), UserEvent::Close()}) {
    // The close event carries no control name, which is how the trace labels the two passes.
    SCOPED_TRACE(leave.control.empty() ? "close box" : "Cancel");
    scanning_again_ = false;
    Options& dialog = Open();
    Click("cmdAdvanced");
    ExpectDriveDChosen();
    host_.ExpectMsgBox(kVbNo, "The current Install Directory");
    Click("chkOptions", 12);
    ASSERT_EQ(state_.session.InstallDir, "D:\\TRNWK\\");
    host_.Perform(dialog, leave);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(scanning_again_);
    // Both ways out restore the default folder that the drive choice had replaced.
    EXPECT_EQ(state_.session.InstallDir, kDefaultInstallDir);
    EXPECT_EQ(Settings().InstallDir, "");
  }
}

// A product list that did not come (a server error page, nothing, a broken connection) or
// came empty offers no choice: OK keeps the stored default product. A list that did not come
// says so.
TEST_F(OptionsTest, OkKeepsTheDefaultProductWhenTheListDidNotLoad) {
  using sandbox::SandboxFault;
  struct Case {
    const char* what;
    SandboxFault fault;
    bool said;
  } cases[] = {
      {"HTML page", SandboxFault::kHtmlPage, true},
      {"empty answer", SandboxFault::kEmptyBody, true},
      {"connection dropped", SandboxFault::kDropMidAnswer, true},
      {"no products", SandboxFault::kNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings().DefaultProductID = "102";
    SaveUserSettings(store_, state_.session.identity, Settings());
    // The fault applies only to the product list's path, so the rest of the dialog loads as usual.
    server_.Faults().Set(c.fault, kProductListXmlPath);
    std::vector<sandbox::SandboxProduct> products;
    if (c.fault == SandboxFault::kNone)
      server_.State().Change([&](sandbox::SandboxData& data) { products.swap(data.products); });
    if (c.said) host_.ExpectMsgBox(kVbOk, "The product list could not be loaded");
    Open();
    Click("OKButton");
    EXPECT_FALSE(dialog_->Visible());
    EXPECT_EQ(Settings().DefaultProductID, "102");
    EXPECT_EQ(Stored().DefaultProductID, "102");
    // Cleared each pass so one case's fault does not reach the next.
    server_.Faults().Clear();
    if (c.fault == SandboxFault::kNone)
      server_.State().Change([&](sandbox::SandboxData& data) { products.swap(data.products); });
  }
}

TEST_F(OptionsTest, SetDefaultsAndExportSaveForAllUsersWhenAsked) {
  state_.session.Rights = {false, true};
  int exports = 0;
  // programs is nullptr, so Open fills in programs_. The export service only counts its calls.
  Open(OptionsServices{nullptr, [&] { ++exports; }, {}});
  Click("chkOptions", 7);  // Autoprint on

  host_.ExpectMsgBox(kVbNo, "set defaults for all users on this workstation.");
  host_.ExpectMsgBox(kVbOk, "Defaults NOT set");
  // Answering No to the all-users question writes nothing to the workstation defaults.
  Click("cmdSetDefaults");
  EXPECT_EQ(GetWorkstationDefault(store_, "AutoPrint", ""), "");

  host_.ExpectMsgBox(kVbYes, "to save these settings as defaults?");
  host_.ExpectMsgBox(kVbOk, "Defaults set and will take affect after the next login");
  Click("cmdSetDefaults");
  EXPECT_EQ(GetWorkstationDefault(store_, "AutoPrint", ""), "True");
  // The user's own settings wait for OK.
  EXPECT_EQ(store_.GetSetting("AutoPrint", UserKey(state_.session.identity), "none"), "none");

  // Export: the user's settings saved, the defaults only on Yes, then the export itself.
  Click("chkOptions", 3);
  host_.ExpectMsgBox(kVbNo, "Do you want the current settings to be the default for ALL USERS");
  Click("cmdExportSettings");
  EXPECT_EQ(exports, 1);
  EXPECT_EQ(store_.GetSetting("AutoPrint", UserKey(state_.session.identity), "none"), "True");
  // Answering No leaves the defaults as Set Defaults wrote them; the Yes export below overwrites
  // them with False.
  EXPECT_EQ(GetWorkstationDefault(store_, "AutoviewReports", ""), "True");  // from Set Defaults
  host_.ExpectMsgBox(kVbYes, "ALL USERS");
  Click("cmdExportSettings");
  EXPECT_EQ(exports, 2);
  EXPECT_EQ(GetWorkstationDefault(store_, "AutoviewReports", ""), "False");
}

TEST_F(OptionsTest, ExportSettingsWritesTheSavedSettingsToTheChosenFile) {
  state_.session.Rights = {false, true};
  Open();
  Click("chkOptions", 7);  // Autoprint on
  host_.ExpectMsgBox(kVbNo, "ALL USERS");
  // The save dialog is answered with C:\\Tarnwick.reg, which is drive_c/Tarnwick.reg in the
  // sandbox.
  host_.ExpectSaveFile("C:\\Tarnwick.reg");
  host_.ExpectMsgBox(kVbOk, "Settings saved: ");
  Click("cmdExportSettings");
  const std::string written = sandbox_.Read("drive_c/Tarnwick.reg");
  EXPECT_THAT(written, HasSubstr("Windows Registry Editor Version 5.00"));
  // The saved AutoPrint value is written under the user's key name, DEMO1001officer.
  EXPECT_THAT(written, HasSubstr("\"DEMO1001officer\"=\"True\""));
}

TEST_F(OptionsTest, HelpOpensTheSelectedLosPageOrTheOptionsPage) {
  Open();
  Click("Label1");
  SelectLos("x12demo");
  Click("Label1");
  const std::string url = state_.session.identity.url;
  EXPECT_EQ(host_.ShellOpens(),
            (std::vector<std::string>{url + "help/point.html", url + "help/x12demo.html"}));
  EXPECT_EQ(dialog_->Get<Label>("Label1").MouseIcon(), "HAND_CURSOR");
}

}  // namespace
}  // namespace tarnwick
