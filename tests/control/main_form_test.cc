// The control's creation, its properties from the page, and its teardown.
#include "control/main_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control/control_fixture.h"
#include "platform/host_fs.h"
#include "settings/settings_fixture.h"
#include "settings/stored_password.h"
#include "testing/main_form_access.h"
#include "ui/user_event.h"

namespace tarnwick {
namespace {

using testing::ControlTest;
using ::testing::ElementsAre;

// The tests below share the fixture's settings store, container and host through MakeControl,
// Store(), container_ and host_. Each MakeControl call yields a fresh control that later reads
// whatever the store holds at that moment.
class MainFormTest : public ControlTest {};

TEST_F(MainFormTest, CreationFillsTheFace) {
  MainForm& control = MakeControl();
  EXPECT_EQ(control.Get<Label>("lblStatus").Caption(), MainForm::kWelcomeText);
  EXPECT_EQ(control.Get<Label>("lblRevision").Caption(),
            std::string("Revision: ") + TARNWICK_REVISION);
  // The year list holds eight consecutive years starting at the fixture clock's year, and the
  // first entry is selected. Here that gives 2026 through 2033.
  auto& years = control.Get<ComboBox>("cmbCCExpiresYear");
  EXPECT_THAT(years.Items(),
              ElementsAre("2026", "2027", "2028", "2029", "2030", "2031", "2032", "2033"));
  EXPECT_EQ(years.ListIndex(), 0);
  // The expiry starts at the clock's month: a card expiring earlier is refused anyway.
  EXPECT_EQ(control.Get<ComboBox>("cmbCCExpiresMonth").Text(), "12 - December");
  EXPECT_EQ(control.Get<ComboBox>("cmbCCCardType").Text(), "Visa");
  // AcceptedCardTypes keeps this exact order, while the card-type box starts on Visa, which is
  // second in that list.
  EXPECT_THAT(testing::StateOf(control).session.AcceptedCardTypes,
              ElementsAre("Mastercard", "Visa", "Discover", "American Express"));
  EXPECT_EQ(control.Get<Label>("lblSetup").MouseIcon(), "HAND_CURSOR");
  EXPECT_TRUE(control.Get<Timer>("ScanTimer").Enabled());
  EXPECT_EQ(control.Get<Timer>("ScanTimer").Interval(), 1000);
  EXPECT_FALSE(testing::StateOf(control).Point.PointInstalled);
}

// The page's protocol and the face's own texts name these controls; the typed face must be
// those very controls.
TEST_F(MainFormTest, TheTypedFaceIsTheNamedControls) {
  MainForm& control = MakeControl();
  const MainFace& face = testing::FaceOf(control);
  const OrderPanel& order = face.order;
  // Each row pairs a name, and an index for control arrays, with the member the typed face holds
  // for it. Only lblCC is an array, so its four rows use 0 to 3 and every other row uses kNoIndex.
  const struct {
    const char* name;
    int index;
    const Control* typed;
  } cases[] = {
      {"lblStatus", kNoIndex, &face.lblStatus},
      {"lblError", kNoIndex, &face.lblError},
      {"lblDescription", kNoIndex, &order.lblDescription},
      {"cmbProducts", kNoIndex, &order.cmbProducts},
      {"chkUseCreditCard", kNoIndex, &order.chkUseCreditCard},
      {"frmCC", kNoIndex, &order.frmCC},
      {"lblCC", 0, order.lblCC[0]},
      {"lblCC", 1, order.lblCC[1]},
      {"lblCC", 2, order.lblCC[2]},
      {"lblCC", 3, order.lblCC[3]},
      {"cmbCCCardType", kNoIndex, &order.cmbCCCardType},
      {"txtCCAcount", kNoIndex, &order.txtCCAcount},
      {"txtCCName", kNoIndex, &order.txtCCName},
      {"cmbCCExpiresMonth", kNoIndex, &order.cmbCCExpiresMonth},
      {"cmbCCExpiresYear", kNoIndex, &order.cmbCCExpiresYear},
      {"btnSubmit", kNoIndex, &order.btnSubmit},
      {"btnContinue", kNoIndex, &face.btnContinue},
      {"Command1", kNoIndex, &face.Command1},
      {"lblHelp", kNoIndex, &face.lblHelp},
      {"lblSetup", kNoIndex, &face.lblSetup},
      {"lblHistory", kNoIndex, &face.lblHistory},
      {"lblRevision", kNoIndex, &face.lblRevision},
      {"ScanTimer", kNoIndex, &face.ScanTimer},
  };
  for (const auto& c : cases) {
    // The trace prints kNoIndex as its number, so a failing row names both the control and the
    // index that was searched.
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.index) + ")");
    EXPECT_EQ(control.Find(c.name, c.index), c.typed);
  }
  // Matching the control count to the table size means the control owns no control outside these
  // typed members.
  EXPECT_EQ(control.Controls().size(), std::size(cases));
}

TEST_F(MainFormTest, TheFaceVerbs) {
  MainForm& control = MakeControl();
  MainFace& face = testing::FaceOf(control);
  // ShowStatus only sets the caption. ShowError also turns the caption red and makes the error
  // visible.
  face.ShowStatus("Scanning...");
  EXPECT_EQ(face.lblStatus.Caption(), "Scanning...");
  face.ShowError("The export folder is missing.");
  EXPECT_EQ(face.lblError.Caption(), "The export folder is missing.");
  EXPECT_EQ(face.lblError.ForeColor(), kColorRed);
  EXPECT_TRUE(face.lblError.Visible());
  face.StopScanning();
  EXPECT_FALSE(face.ScanTimer.Enabled());

  // The continue button resumes: the face of scanning and the scan ready again.
  face.lblStatus.SetFontSize(10);
  face.lblStatus.SetForeColor(kColorRed);
  face.btnContinue.SetVisible(true);
  // The click restores what the lines above changed: the button and error are hidden, the status
  // goes back to 14 point black, and the scan state reports Ready.
  host_.Perform(control, UserEvent::Click("btnContinue"));
  EXPECT_FALSE(face.btnContinue.Visible());
  EXPECT_FALSE(face.lblError.Visible());
  EXPECT_EQ(face.lblStatus.FontSize(), 14);
  EXPECT_EQ(face.lblStatus.ForeColor(), kColorBlack);
  EXPECT_TRUE(testing::StateOf(control).Scan.Ready());
}

TEST_F(MainFormTest, PropertiesFromThePageAndTheLastLogin) {
  struct Case {
    const char* name;
    PropertyBag bag;
    std::vector<std::pair<std::string, std::string>> stored;  // "Section/Key" → value
    std::string provider, subscriber, user, password;
    bool setup_mode;
  };
  auto bag = [](std::string p, std::string s, std::string u) {
    PropertyBag b;
    b.Write("ProviderID", p);
    b.Write("SubscriberID", s);
    b.Write("UserID", u);
    b.Write("URL", "https://p.example/");
    return b;
  };
  // Last-login values stand in for identity parts that the page leaves empty, or that it marks as
  // none with 0 or -1.
  const std::vector<std::pair<std::string, std::string>> last = {
      {"LastLogin/Provider", "12"}, {"LastLogin/Subscriber", "7"}, {"LastLogin/User", "ann"}};
  // Stored keys join provider, subscriber and user without separators, so provider 3, subscriber 4
  // and user bob give "34bob". "setup" in any letter case turns on SetupMode and never yields a
  // password. A password appears only when LoginServer records this bag's URL and that URL is
  // trusted. A user's own AutoLogin of "False" clears the user, while junk text and the
  // workstation default do not.
  const Case cases[] = {
      {"page identity as given", bag("3", "4", "bob"), {}, "3", "4", "bob", "", false},
      {"setup in any case", bag("SeTuP", "", ""), last, "12", "7", "ann", "", true},
      {"provider 0 is empty", bag("0", "4", "bob"), last, "12", "4", "bob", "", false},
      {"provider -1 is empty", bag("-1", "", "bob"), last, "12", "7", "bob", "", false},
      {"subscriber defaults to 0", bag("3", "", "bob"), {}, "3", "0", "bob", "", false},
      {"AutoLogin False clears the user",
       bag("3", "4", "bob"),
       {{"AutoLogin/34bob", "False"}},
       "3",
       "4",
       "",
       "",
       false},
      {"stored password read for the trusted server it was accepted by",
       bag("3", "4", "bob"),
       {{"Login/34bob", EncodeStoredPassword("s3cret")},
        {"LoginServer/34bob",
         "URL=https%3A%2F%2Fp.example%2F&ProviderID=3&SubscriberID=4&UserID=bob"},
        {"TrustedServers/https://p.example/", "True"}},
       "3",
       "4",
       "bob",
       "s3cret",
       false},
      {"stored password kept from a trusted server it was not accepted by",
       bag("3", "4", "bob"),
       {{"Login/34bob", EncodeStoredPassword("s3cret")},
        {"LoginServer/34bob",
         "URL=https%3A%2F%2Fq.example%2F&ProviderID=3&SubscriberID=4&UserID=bob"},
        {"TrustedServers/https://p.example/", "True"}},
       "3",
       "4",
       "bob",
       "",
       false},
      {"stored password kept from an unknown server",
       bag("3", "4", "bob"),
       {{"Login/34bob", EncodeStoredPassword("s3cret")}},
       "3",
       "4",
       "bob",
       "",
       false},
      {"no password in setup mode",
       bag("setup", "4", "bob"),
       {{"LastLogin/Provider", "3"}, {"Login/34bob", EncodeStoredPassword("x")}},
       "3",
       "4",
       "bob",
       "",
       true},
      {"the workstation's AutoLogin default does not clear a user without one",
       bag("3", "4", "bob"),
       {{"UserDefaults/AutoLogin", "False"}},
       "3",
       "4",
       "bob",
       "",
       false},
      {"junk AutoLogin reads as True",
       bag("3", "4", "bob"),
       {{"AutoLogin/34bob", "maybe"}},
       "3",
       "4",
       "bob",
       "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every section is deleted before each case, so one case's stored values cannot leak into the
    // next.
    for (const auto& section : Store().ListSections()) Store().DeleteSetting(section);
    for (const auto& [path, value] : c.stored) {
      size_t slash = path.find('/');
      Store().SaveSetting(path.substr(0, slash), path.substr(slash + 1), value);
    }
    MainForm& control = MakeControl();
    control.UserControl_ReadProperties(c.bag);
    EXPECT_EQ(control.ProviderID(), c.provider);
    EXPECT_EQ(control.SubscriberID(), c.subscriber);
    EXPECT_EQ(control.UserID(), c.user);
    EXPECT_EQ(testing::StateOf(control).session.identity.password, c.password);
    EXPECT_EQ(testing::StateOf(control).session.SetupMode, c.setup_mode);
  }
}

TEST_F(MainFormTest, PageBaseUrlIsTheLowerCasedPageFolderElseTheServersFolder) {
  struct Case {
    const char* page;
    const char* url;  // the URL property
    const char* base;
  };
  const Case cases[] = {
      {"HTTP://Provider.example/A/B/Page.ASP?P=1&u=/x/", "", "http://provider.example/a/b/"},
      {"http://p.example/a/page.asp", "https://s.example/", "http://p.example/a/"},
      {"http://p.example/a/page.html", "", ""},
      {"http://p.example/x.asp/y.asp", "", "http://p.example/x.asp/"},
      // No page that tells its folder: the server's own.
      {"http://p.example/a/page.html", "https://S.example/Reports/", "https://S.example/Reports/"},
      {"", "https://s.example/r/x.asp?a=/b/", "https://s.example/r/"},
      {"", "https://s.example", "https://s.example/"},
      {"", "not an address", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " | " + c.url);
    // The container's document address must be set before MakeControl, because the page is read
    // from the container at creation.
    container_.document_url = c.page;
    MainForm& control = MakeControl();
    PropertyBag bag;
    bag.Write("URL", c.url);
    control.UserControl_ReadProperties(bag);
    EXPECT_EQ(testing::StateOf(control).PageBaseUrl, c.base);
  }
}

TEST_F(MainFormTest, CustomInstallFolderFromUserOrWorkstation) {
  // These are workstation-wide defaults in UserDefaults. The first control has no per-user
  // InstallDir entry, so it takes the workstation folder.
  Store().SaveSetting("UserDefaults", "UseCustomDir", "True");
  Store().SaveSetting("UserDefaults", "InstallDir", "D:\\TRNWK\\");
  PropertyBag page;
  page.Write("ProviderID", "3");
  page.Write("UserID", "bob");
  MainForm& control = MakeControl();
  control.UserControl_ReadProperties(page);
  EXPECT_EQ(testing::StateOf(control).session.InstallDir, "D:\\TRNWK\\");

  // A user who chose a custom folder without naming one stays on the default folder.
  Store().SaveSetting("InstallDir", "30bob", "  ");
  MainForm& again = MakeControl();
  again.UserControl_ReadProperties(page);
  EXPECT_EQ(testing::StateOf(again).session.InstallDir, kDefaultInstallDir);
  EXPECT_FALSE(testing::StateOf(again).session.Settings.UseCustomDir);
}

TEST_F(MainFormTest, DebugModeFromAnyTextAndTheRevisionLabel) {
  // Any text under DEBUG turns debug mode on, even "0" or "no". Only the absence of the property
  // leaves it off.
  for (const char* text : {"1", "0", "no"}) {
    SCOPED_TRACE(text);
    PropertyBag page;
    page.Write("DEBUG", text);
    MainForm& control = MakeControl();
    control.UserControl_ReadProperties(page);
    EXPECT_TRUE(testing::StateOf(control).DebugMode);
    EXPECT_EQ(control.Get<Label>("lblRevision").ForeColor(), kColorRed);
    EXPECT_THAT(control.Get<Label>("lblRevision").Caption(), ::testing::EndsWith(" (Debug Mode)"));
  }
  MainForm& control = MakeControl();
  control.UserControl_ReadProperties(PropertyBag());
  EXPECT_FALSE(testing::StateOf(control).DebugMode);
  // Each double-click on the revision label flips debug mode. Turning it off returns the label to
  // gray text.
  host_.Perform(control, UserEvent::DblClick("lblRevision"));
  EXPECT_TRUE(testing::StateOf(control).DebugMode);
  host_.Perform(control, UserEvent::DblClick("lblRevision"));
  EXPECT_FALSE(testing::StateOf(control).DebugMode);
  EXPECT_EQ(control.Get<Label>("lblRevision").ForeColor(), kColorGrayText);
}

TEST_F(MainFormTest, BrowserWindowIsTwoLevelsUpAndKept) {
  // With no control window, SetBrowserHwnd finds nothing and returns 0. CloseBrowserWindow still
  // reports success but asks the host to close nothing.
  container_.control_window = 0;
  MainForm& control = MakeControl();
  EXPECT_EQ(control.SetBrowserHwnd(), 0);
  EXPECT_TRUE(control.CloseBrowserWindow());
  EXPECT_EQ(host_.BrowserCloses(), 0);
  container_.control_window = 30;
  // With the container window at 30, the fixture's window tree gives 10 two levels up. That value
  // is then stored and returned on later calls.
  EXPECT_EQ(control.SetBrowserHwnd(), 10);
  container_.control_window = 99;  // moved: the first window found is kept
  EXPECT_EQ(control.SetBrowserHwnd(), 10);
  EXPECT_TRUE(control.CloseBrowserWindow());
  EXPECT_EQ(host_.BrowserCloses(), 1);
}

TEST_F(MainFormTest, PropertyLetsNotifyAndWriteBack) {
  MainForm& control = MakeControl();
  control.SetProviderID("5");
  control.SetURL("https://p.example/");
  // Each property setter notifies the container by property name, in the order the calls were
  // made.
  EXPECT_THAT(container_.changed, ElementsAre("ProviderID", "URL"));
  PropertyBag out;
  control.UserControl_WriteProperties(out);
  // The lower-case name still finds ProviderID, so reads from the bag match names without regard
  // to case. DEBUG was never set and is written back as "False".
  EXPECT_EQ(out.Read("providerid"), "5");
  EXPECT_EQ(out.Read("URL"), "https://p.example/");
  EXPECT_EQ(out.Read("DEBUG"), "False");
}

TEST_F(MainFormTest, HelpLinkOpensTheProvidersHelp) {
  MainForm& control = MakeControl();
  control.SetURL("https://p.example/");
  host_.Perform(control, UserEvent::Click("lblHelp"));
  ASSERT_EQ(host_.OpenedWindows().size(), 1u);
  // The help address is the URL property followed by a fixed help path, opened in a window named
  // "help".
  EXPECT_EQ(host_.OpenedWindows()[0].path, "https://p.example/kavro3help/tarnwick/frame.html");
  EXPECT_EQ(host_.OpenedWindows()[0].name, "help");
}

TEST_F(MainFormTest, TeardownSavesOnlyLoadedSettingsAndStopsScanning) {
  Store().SaveSetting("AutoPrint", "34bob", "True");
  MainForm& control = MakeControl();
  PropertyBag page;
  page.Write("ProviderID", "3");
  page.Write("SubscriberID", "4");
  page.Write("UserID", "bob");
  control.UserControl_ReadProperties(page);
  ASSERT_TRUE(testing::FaceOf(control).ScanTimer.Enabled());
  // This control never loaded user settings, so teardown leaves the stored AutoPrint untouched
  // while it stops the scan timer.
  control.UserControl_Terminate();
  EXPECT_EQ(Store().GetSetting("AutoPrint", "34bob"), "True");
  EXPECT_FALSE(testing::FaceOf(control).ScanTimer.Enabled());

  MainForm& loaded = MakeControl();
  loaded.UserControl_ReadProperties(page);
  // Once settings are loaded for the same identity and changed, teardown writes them back,
  // replacing "True" with "False".
  LoadUserSettings(Store(), testing::StateOf(loaded).session.identity,
                   testing::StateOf(loaded).session.Settings);
  testing::StateOf(loaded).session.Settings.AutoPrint = false;
  loaded.UserControl_Terminate();
  EXPECT_EQ(Store().GetSetting("AutoPrint", "34bob"), "False");
}

// A database another program holds past every attempt: the loss is named where the person
// and the support desk look, not only on the console.
TEST_F(MainFormTest, TeardownThatCannotSaveSaysSo) {
  // A store with a zero wait makes a held lock fail at once instead of being retried.
  store_ = std::make_unique<SettingsStore>(
      OpenSettingsBackend(sandbox_.Root() / "settings.db", std::chrono::milliseconds(0)));
  Store().SaveSetting("AutoPrint", "34bob", "True");
  MainForm& control = MakeControl();
  PropertyBag page;
  page.Write("ProviderID", "3");
  page.Write("SubscriberID", "4");
  page.Write("UserID", "bob");
  page.Write("DEBUG", "True");
  control.UserControl_ReadProperties(page);
  LoadUserSettings(Store(), testing::StateOf(control).session.identity,
                   testing::StateOf(control).session.Settings);
  testing::StateOf(control).session.Settings.AutoPrint = false;

  SideConnection other(sandbox_.Root() / "settings.db");
  // An exclusive transaction on a second connection holds the database for the whole of teardown.
  // It is released only afterwards, so every save attempt meets the lock.
  other.Exec("BEGIN EXCLUSIVE");
  control.UserControl_Terminate();
  other.Exec("ROLLBACK");

  const std::string shown = testing::FaceOf(control).lblError.Caption();
  EXPECT_THAT(shown, ::testing::HasSubstr("The settings could not be saved"));
  EXPECT_THAT(shown, ::testing::HasSubstr("locked"));
  // The log lives under the session's install folder. The error text shown on the face must appear
  // in that file as well.
  const std::string log = workstation_.Log().Path(testing::StateOf(control).session.InstallDir);
  ASSERT_NE(log, "");
  EXPECT_THAT(sandbox_.Files().ReadFile(log).value_or(""), ::testing::HasSubstr(shown));
  // The failed save leaves the stored value as it was before teardown.
  EXPECT_EQ(Store().GetSetting("AutoPrint", "34bob"), "True");
}

}  // namespace
}  // namespace tarnwick
