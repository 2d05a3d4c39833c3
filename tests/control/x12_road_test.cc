// An X12 LOS's road through a whole control against the sandbox provider: the prelink
// program, the order taken from the export folder and sent, the report and print image
// written as numbered files with the postlink program started once after them, and the
// order file kept aside whenever its order was not taken.
#include "control/x12_road.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/sandbox/sandbox_data.h"
#include "app/sandbox/sandbox_server.h"
#include "control/control_fixture.h"
#include "control/mailbox_cycle.h"
#include "los/recording_program_starter.h"
#include "output/recording_printer.h"
#include "platform/file_claim.h"
#include "platform/settings_backend.h"
#include "testing/main_form_access.h"
#include "ui/user_event.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Appends its name and arguments to a "runs" file in the LOS folder (drive C:\X12).
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "printf '%s %s\\n' \"$(basename \"$0\")\" \"$*\" >> \"$(dirname \"$0\")/../../../X12/runs\"\n";

// A prelink converter: scan\*.txt becomes export\*.833.
constexpr const char* kConverter =
    "#!/bin/sh\n"
    "x=\"$(dirname \"$0\")/../../../X12\"\n"
    "printf 'prelink.sh\\n' >> \"$x/runs\"\n"
    "for f in \"$x\"/scan/*.txt; do mv \"$f\" \"$x/export/$(basename \"$f\" .txt).833\"; done\n";

std::string Order(const std::string& product, const std::string& last = "SMITH") {
  return "ST~833~0001\r\nBMG~00~ORDER\r\nREF~55~" + product +
         "\r\nLX~1\r\nIN1~1~01~SY~123456789\r\nIN2~02~JOHN\r\nIN2~05~" + last + "\r\nSE~7~0001\r\n";
}

class NoRenderer : public PdfRenderer {
 public:
  std::optional<std::string> HtmlToPdf(const std::string&, const std::string&, std::stop_token,
                                       std::string&) override {
    return std::nullopt;
  }
};

class X12RoadTest : public testing::SandboxTest {
 protected:
  X12RoadTest() {
    server_.Start();
    for (const char* folder : {"X12/export", "X12/import", "X12/scan"}) {
      fs::create_directories(sandbox_.DriveC() / folder);
    }
    const std::string dir = "drive_c/Program Files/Tarnwick/";
    sandbox_.Write(dir + "Product.ini", sandbox::ProductIniText(sandbox::DefaultSandboxData()));
    for (auto [name, text] :
         {std::pair{"LOS/prelink.sh", kConverter}, std::pair{"LOS/postlink.sh", kRecorder}}) {
      fs::permissions(sandbox_.Write(dir + name, text), fs::perms::owner_all);
    }
    control_ = std::make_unique<MainForm>(
        ControlServices{host_, container_, wall_clock_, *store_, *http_, workstation_});
    control_->OnStartup({});
    control_->UserControl_Initialize();
    MainForm& form = *control_;
    mailbox_ = std::make_unique<MailboxCycle>(form.ReportRoad(),
                                              ReportServices{unused_, renderer_, printer_});
    road_ = std::make_unique<X12Road>(form.ReportRoad(), programs_);
    road_->Install(*mailbox_, form);
    form.OnMailboxCheck([this](MainForm&) { mailbox_->CheckMailbox(); });
    ControlState& state = testing::StateOf(form);
    state.session.identity = {"DEMO", "1001", "officer", "Pass1234", server_.BaseUrl()};
    state.session.LoggedIn = true;
    state.session.Settings.LOS = "x12demo";
    state.session.Settings.PromptForCreditCard = false;
    state.session.Settings.AskRequestType = true;
    state.Scan.SetForTest(ScanState::kScanning, 0, false);
    state.Los.LosReady = true;
    state.Los.link = {.ExportFolder = "C:\\X12\\export",
                      .ImportFolder = "C:\\X12\\import",
                      .ScanPath = "C:\\X12\\scan",
                      .ScanFile = "*.txt",
                      .PostlinkCommand = "LOS\\postlink.sh done",
                      .SetupCommand = "",
                      .PrelinkCommand = "LOS\\prelink.sh"};
  }
  ~X12RoadTest() override {
    control_.reset();
    server_.Stop();
  }

  // The LOS drops a file, written a second ago so that the next tick reads it.
  void Drop(const std::string& relative, const std::string& text) {
    const fs::path path = sandbox_.Write("drive_c/X12/" + relative, text);
    fs::last_write_time(
        path, std::chrono::file_clock::from_sys(wall_clock_.Now() - std::chrono::seconds(1)));
  }
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sandbox_.DriveC() / "X12" / folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Runs() const {
    std::vector<std::string> lines;
    std::ifstream in(sandbox_.DriveC() / "X12" / "runs");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<sandbox::SandboxOrder> Orders() {
    return server_.State().Read([](const sandbox::SandboxData& data) { return data.orders; });
  }
  ControlState& State() { return testing::StateOf(*control_); }
  MainFace& Face() { return testing::FaceOf(*control_); }

  ManualWallClock wall_clock_{LocalTimePoint(2026, 12, 12, 9, 30, 0)};
  TestHost host_;
  testing::FakeContainer container_;
  std::unique_ptr<SettingsStore> store_ =
      std::make_unique<SettingsStore>(OpenSettingsBackend(sandbox_.Root() / "settings.db"));
  std::unique_ptr<HttpClient> http_ = MakeCurlHttpClient();
  Workstation workstation_{sandbox_.Files().Drives(), wall_clock_};
  sandbox::SandboxServer server_;
  PosixProgramStarter programs_{sandbox_.Files(), sandbox_.Reaper()};
  testing::RecordingProgramStarter unused_;
  NoRenderer renderer_;
  testing::RecordingPrinter printer_;
  std::unique_ptr<MainForm> control_;
  std::unique_ptr<MailboxCycle> mailbox_;
  std::unique_ptr<X12Road> road_;
};

TEST_F(X12RoadTest, OrderGoesOutAndItsReportComesBack) {
  // The prelink program turns the LOS's file into an order, which a tick reads once it has
  // settled.
  Drop("scan/SMITH.txt", Order("SINGLE"));
  for (int tick = 0; tick < 3 && Orders().empty(); ++tick) {
    control_->ScanTimer_Timer();
    EXPECT_THAT(Runs(), Contains("prelink.sh"));
    if (fs::exists(sandbox_.DriveC() / "X12/export/SMITH.833")) {
      fs::last_write_time(
          sandbox_.DriveC() / "X12/export/SMITH.833",
          std::chrono::file_clock::from_sys(wall_clock_.Now() - std::chrono::seconds(1)));
    }
  }

  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Orders()[0].los_id, "LOSX12");
  // The file whole (its line breaks as XML reads them).
  std::string sent = Order("SINGLE");
  std::erase(sent, '\r');
  EXPECT_EQ(Orders()[0].data, sent);
  EXPECT_THAT(Files("export"), IsEmpty());
  EXPECT_EQ(Face().order.lblDescription.Caption(), "File: JOHN SMITH 123456789");
  EXPECT_TRUE(State().Scan.Ready());

  // The tick that sent the order may have asked the mailbox already.
  if (Files("import").empty()) mailbox_->CheckMailbox();
  EXPECT_THAT(Files("import"), ElementsAre("0.200", "0.864"));
  // The report's data as the server sent it, then CR LF.
  EXPECT_THAT(sandbox_.Read("drive_c/X12/import/0.864"), HasSubstr("JOHN SMITH\n"));
  EXPECT_THAT(sandbox_.Read("drive_c/X12/import/0.200"), HasSubstr("SE~7~0001\r\n"));
  EXPECT_THAT(Runs(), ElementsAre("prelink.sh", "postlink.sh done"));
  EXPECT_THAT(State().Scan.PendingOrders(), IsEmpty());
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(X12RoadTest, AnOrderNotTakenIsKeptAside) {
  struct Case {
    const char* what;
    std::string order;
    bool server_down;
    bool refused;      // the server answered: lblError tells, else the error report
    const char* told;  // in the error report
  };
  const Case cases[] = {
      {"product unknown to the product file", Order("NOSUCH"), false, false,
       "Product is missing or truncated"},
      {"server not reachable", Order("SINGLE"), true, false, ""},
      {"refused: the product needs a card", Order("RESCORE"), false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Files("export"))
      fs::remove(sandbox_.DriveC() / "X12/export" / name);
    State().Scan.On(ScanEvent::kContinue);
    State().Scan.ClearPendingOrders();
    Face().lblError.SetVisible(false);
    const std::string url = server_.BaseUrl();
    if (c.server_down) State().session.identity.url = "http://127.0.0.1:1/";
    const bool reported = !c.refused;
    if (reported) host_.ExpectMsgBox(kVbOk, "kept as C:\\X12\\export\\A.833.failed");
    Drop("export/A.833", c.order);
    control_->ScanTimer_Timer();
    EXPECT_THAT(Files("export"), ElementsAre("A.833.failed"));
    EXPECT_EQ(sandbox_.Read("drive_c/X12/export/A.833.failed"), c.order);
    EXPECT_FALSE(State().Scan.Ready());
    EXPECT_TRUE(Face().btnContinue.Visible());
    if (reported) {
      EXPECT_THAT(host_.MessageBoxes().back().text, HasSubstr(c.told));
      EXPECT_THAT(State().Scan.PendingOrders(), IsEmpty());
    } else {
      EXPECT_TRUE(Face().lblError.Visible());
      EXPECT_THAT(Face().lblError.Caption(), HasSubstr("kept as C:\\X12\\export\\A.833.failed"));
    }
    State().session.identity.url = url;
  }
  EXPECT_TRUE(Orders().empty());

  // A second order of the same name is kept beside the first, not over it.
  State().Scan.On(ScanEvent::kContinue);
  host_.ExpectMsgBox(kVbOk, "kept as C:\\X12\\export\\A.833.1.failed");
  Drop("export/A.833", Order("NOSUCH"));
  control_->ScanTimer_Timer();
  EXPECT_THAT(Files("export"), ElementsAre("A.833.1.failed", "A.833.failed"));
}

TEST_F(X12RoadTest, APrelinkProgramThatCannotStartIsNamedAndScanningGoesOn) {
  State().Los.link.PrelinkCommand = "LOS\\missing.exe";
  Drop("scan/SMITH.txt", Order("SINGLE"));
  host_.ExpectMsgBox(kVbOk, "Error Starting Prelink: Path='LOS\\missing.exe'");
  control_->ScanTimer_Timer();
  EXPECT_TRUE(host_.Unused().empty());
  ASSERT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_EQ(host_.MessageBoxes()[0].title, "An Error Has Occurred");
  EXPECT_EQ(host_.MessageBoxes()[0].flags, kVbCritical);
  EXPECT_TRUE(State().Scan.Ready());
}

// An order file larger than any order, or a link that leads out of the drive, is neither read
// nor sent; it is set aside, and what a link leads to is left as it was.
TEST_F(X12RoadTest, AnOversizedOrLinkedOrderIsNotRead) {
  const fs::path outside = sandbox_.Write("outside/secret.txt", "not the LOS's");
  const fs::path order = sandbox_.DriveC() / "X12/export/A.833";
  struct Case {
    const char* what;
    bool link;
    const char* told;
  };
  const Case cases[] = {
      {"larger than any order", false, "is larger than 16 MB, far beyond any order"},
      {"a link out of the drive", true, "leads out of its folder's drive (to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Files("export"))
      fs::remove(sandbox_.DriveC() / "X12/export" / name);
    State().Scan.On(ScanEvent::kContinue);
    if (c.link) {
      fs::create_symlink(outside, order);
    } else {
      Drop("export/A.833", Order("SINGLE"));
      fs::resize_file(order, (std::uintmax_t{16} << 20) + 1);
    }
    // Written a second ago (the link itself too), so that this tick takes it up.
    const auto then = std::chrono::system_clock::to_time_t(wall_clock_.Now()) - 1;
    const timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, order.c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, order.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    host_.ExpectMsgBox(kVbOk, c.told);
    control_->ScanTimer_Timer();
    EXPECT_THAT(host_.MessageBoxes().back().text,
                HasSubstr("kept as C:\\X12\\export\\A.833.failed"));
    EXPECT_THAT(Files("export"), ElementsAre("A.833.failed"));
    EXPECT_TRUE(Face().btnContinue.Visible());
  }
  EXPECT_EQ(sandbox_.Read("outside/secret.txt"), "not the LOS's");
  EXPECT_TRUE(Orders().empty());
}

TEST_F(X12RoadTest, EmptyFileStaysAndCardEntryWaitsOnThePanel) {
  Drop("export/EMPTY.833", "");
  control_->ScanTimer_Timer();
  EXPECT_EQ(Face().lblStatus.Caption(), "Error opening C:\\X12\\export\\EMPTY.833 file (0 bytes)");
  EXPECT_THAT(Files("export"), ElementsAre("EMPTY.833"));
  EXPECT_TRUE(Face().btnContinue.Visible());
  fs::remove(sandbox_.DriveC() / "X12/export/EMPTY.833");

  State().Scan.On(ScanEvent::kContinue);
  State().session.Settings.PromptForCreditCard = true;
  Drop("export/B.833", Order("SINGLE"));
  control_->ScanTimer_Timer();
  EXPECT_EQ(Face().lblStatus.Caption(), "Enter Credit Card Information:");
  EXPECT_TRUE(Face().order.frmCC.Visible());
  EXPECT_TRUE(Face().order.btnSubmit.Visible());
  EXPECT_TRUE(Orders().empty());
  // Set aside while it waits, so no later tick takes it up twice.
  EXPECT_THAT(Files("export"), ElementsAre("B.833.taken"));
  EXPECT_THAT(State().Scan.PendingOrders(), ElementsAre("C:\\X12\\export\\B.833"));
}

TEST_F(X12RoadTest, AnOrderLeftUnsentGetsItsNameBack) {
  const std::pair<const char*, std::function<void()>> leavings[] = {
      {"Setup used",
       [this] {
         host_.ExpectModal("Login", [this](Form& dialog) {
           host_.Perform(dialog, UserEvent::Click("CancelButton"));
         });
         control_->lblSetup_Click();
       }},
      {"the page closed", [this] { control_->UserControl_Terminate(); }},
  };
  State().session.Settings.PromptForCreditCard = true;
  for (const auto& [what, leave] : leavings) {
    SCOPED_TRACE(what);
    State().Scan.SetForTest(ScanState::kScanning, 0, false);
    Drop("export/B.833", Order("SINGLE"));
    control_->ScanTimer_Timer();
    ASSERT_THAT(Files("export"), ElementsAre("B.833.taken"));
    leave();
    EXPECT_THAT(Files("export"), ElementsAre("B.833"));
    EXPECT_THAT(State().Scan.PendingOrders(), IsEmpty());
    // An order again for the next tick.
    State().session.LoggedIn = true;
    State().Scan.SetForTest(ScanState::kScanning, 0, false);
    control_->ScanTimer_Timer();
    EXPECT_TRUE(Face().order.btnSubmit.Visible());
    EXPECT_THAT(Files("export"), ElementsAre("B.833.taken"));
    control_->GiveBackOrder();
    EXPECT_TRUE(Orders().empty());
  }
}

// A control that died (the agent killed) while it held an order leaves the file under its held
// name with nobody's claim on it: the next tick of any control takes the order up again, once,
// and an order another live control holds stays that control's.
TEST_F(X12RoadTest, AnOrderHeldByAControlThatDiedIsTakenUpAgain) {
  Drop("export/B.833.taken", Order("SINGLE"));
  Drop("export/C.833.taken", Order("SINGLE"));
  std::optional<FileClaim> live = FileClaim::Try(sandbox_.DriveC() / "X12/export/C.833.taken");
  ASSERT_TRUE(live);
  for (int tick = 0; tick < 3 && Orders().empty(); ++tick) control_->ScanTimer_Timer();
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_THAT(Files("export"), ElementsAre("C.833.taken"));
  control_->ScanTimer_Timer();
  EXPECT_EQ(Orders().size(), 1u);
  EXPECT_THAT(Files("export"), ElementsAre("C.833.taken"));
}

}  // namespace
}  // namespace tarnwick
