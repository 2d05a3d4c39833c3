// tarnwick doctor: each check's verdict and what it tells the person to do, with the outside
// world (HTTP, CUPS, PATH, the port) faked.
#include "app/doctor/doctor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/journal_file.h"
#include "platform/settings_backend.h"
#include "server/trusted_servers.h"
#include "settings/settings_store.h"
#include "support/control_error.h"
#include "testing/recording_http_client.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using doctor::Verdict;
using ::testing::HasSubstr;

// An HTTP client whose server is never there.
class UnreachableHttpClient : public HttpClient {
 public:
  // Every Send throws the server-not-found ControlError, so the Provider check meets a failed
  // request instead of an answer, and the finding should carry the error's text.
  HttpClientResponse Send(const HttpClientRequest&) override {
    throw ControlError(kErrHttpServerNotFound, "cannot find the server reports.example",
                       kHttpClientSource);
  }
};

// The fake probes read these fixture members each time a check runs, so a test changes the faked
// world by assigning a member between two Check calls.
class DoctorTest : public testing::SandboxTest {
 protected:
  // Runs the checks; the finding of `topic` (a failure when there is none).
  doctor::Finding Check(const std::string& topic) {
    // The probes in order: the HTTP client, a printer lister, a PATH lookup that gives an empty
    // string for any program not in programs_, a port-holder lookup that ignores the port, and the
    // keyring answer.
    doctor::DoctorProbes probes{
        *http_,
        [this](std::string& default_printer) {
          // The default printer comes back through the out-parameter, so an empty default_printer_
          // stands for CUPS having no default.
          default_printer = default_printer_;
          return printers_;
        },
        [this](const std::string& name) { return programs_.count(name) ? programs_.at(name) : ""; },
        [this](int) { return port_holder_; }, [this] { return keyring_; }};
    // Every Check reruns all checks from scratch with the current inputs and probes. The full list
    // is kept in findings_ so a test can pass it to doctor::Report.
    findings_ = doctor::RunChecks(inputs_, probes);
    for (const auto& finding : findings_) {
      if (finding.topic == topic) return finding;
    }
    // A topic with no finding records a non-fatal failure and returns an empty Finding, so the
    // test goes on to its later expectations.
    ADD_FAILURE() << "no finding about " << topic;
    return {};
  }

  // Each call opens a fresh store on the path the settings resolve to. A setting saved here is
  // seen by the next Check, as the install-folder and printer tests rely on.
  SettingsStore Store() { return SettingsStore(OpenSettingsBackend(ResolveSettingsPath(""))); }

  // The text inputs start empty and the port is 8470. Tests then set url, wine_prefix, setup_error
  // and print_folder by name.
  doctor::DoctorInputs inputs_{"", "", "", 8470, sandbox_.Files(), ""};
  // This starts as the recording client so the Provider test can cast back and read what was sent.
  // Replacing it takes effect at the next Check, because the probes are built from *http_ on each
  // call.
  std::unique_ptr<HttpClient> http_ = std::make_unique<testing::RecordingHttpClient>();
  // Two printers with the first as default. The printer test depends on Lab being listed and Gone
  // not being listed.
  std::vector<std::string> printers_{"Office", "Lab"};
  std::string default_printer_ = "Office";
  std::map<std::string, std::string> programs_{{"chromium", "/usr/bin/chromium"},
                                               {"wine", "/usr/bin/wine"}};
  std::string port_holder_;
  // A first field of true makes the Passwords check report the desktop keyring. The test later
  // sets it to false with a reason, and the finding quotes that reason.
  KeyringAnswer keyring_{true, std::nullopt, ""};
  std::vector<doctor::Finding> findings_;
};

TEST_F(DoctorTest, TheWorkstationsSettingsFileIsReadOrSaidWhyNot) {
  findings_.clear();
  // No workstation file exists yet, so this call only fills findings_. The loop then proves the
  // workstation topic is absent rather than failing.
  Check("Settings");
  for (const auto& finding : findings_) EXPECT_NE(finding.topic, "Workstation settings");
  // A file holding only the registry export header counts as readable, even with no keys in it.
  sandbox_.Write("xdg/tarnwick/workstation.reg", "Windows Registry Editor Version 5.00\r\n");
  EXPECT_EQ(Check("Workstation settings").verdict, Verdict::kOk);
  // Any other content fails the check, and the text names the sudo import command as the remedy.
  sandbox_.Write("xdg/tarnwick/workstation.reg", "not a settings file at all");
  const auto broken = Check("Workstation settings");
  EXPECT_EQ(broken.verdict, Verdict::kFail);
  EXPECT_THAT(broken.text, HasSubstr("workstation.reg is not used"));
  EXPECT_THAT(broken.text, HasSubstr("sudo tarnwick settings import --workstation"));
}

TEST_F(DoctorTest, WhereRememberedPasswordsAreKept) {
  const auto kept = Check("Passwords");
  EXPECT_EQ(kept.verdict, Verdict::kOk);
  EXPECT_THAT(kept.text, HasSubstr("in the desktop keyring"));
  // Without a usable keyring, passwords stay in the settings store. This is only a note, not a
  // failure, and the text quotes the reason given.
  keyring_ = {false, std::nullopt, "this session has no session bus"};
  const auto store = Check("Passwords");
  EXPECT_EQ(store.verdict, Verdict::kNote);
  EXPECT_THAT(store.text, HasSubstr("kept in the settings store, scrambled but not encrypted, "
                                    "because this session has no session bus; run the agent"));
}

TEST_F(DoctorTest, DrivesAndWinePrefix) {
  std::filesystem::create_directories(sandbox_.DriveC());
  std::filesystem::create_directories(sandbox_.DriveD());
  // Both drive folders exist, so the map is OK. Removing D's folder then fails and names its host
  // path.
  EXPECT_EQ(Check("Drive map").verdict, Verdict::kOk);

  std::filesystem::remove_all(sandbox_.DriveD());
  const auto missing = Check("Drive map");
  EXPECT_EQ(missing.verdict, Verdict::kFail);
  EXPECT_THAT(missing.text, HasSubstr("drive D: is mapped to " + sandbox_.DriveD().string()));

  inputs_.wine_prefix = "/home/officer/.wine";
  EXPECT_EQ(Check("Wine prefix").verdict, Verdict::kOk);
  // Once wine is gone from the faked PATH, the Wine prefix finding tells the person to install it.
  programs_.erase("wine");
  EXPECT_THAT(Check("Wine prefix").text, HasSubstr("wine is not on PATH: install"));

  // A setup error takes over the Drive map finding: its text is the error word for word, even
  // though both drives were fine before.
  inputs_.setup_error = "no dosdevices in /home/officer/.wine";
  const auto setup = Check("Drive map");
  EXPECT_EQ(setup.verdict, Verdict::kFail);
  EXPECT_EQ(setup.text, inputs_.setup_error);
}

TEST_F(DoctorTest, PointFoundOrWhatIsMissing) {
  // With no winpoint.ini, Point is only a note. The ini then names C:\WINPOINT as the application
  // folder, and each later step supplies one missing piece so the next problem shows.
  EXPECT_EQ(Check("Point").verdict, Verdict::kNote);
  sandbox_.Write("drive_c/windows/winpoint.ini",
                 "[Directories]\r\nApplication=C:\\WINPOINT\r\nFOLDER0=C:\\POINT\r\n"
                 "[Program Version]\r\nVersion=5.3\r\n");
  const auto no_program = Check("Point");
  EXPECT_EQ(no_program.verdict, Verdict::kFail);
  EXPECT_THAT(no_program.text, HasSubstr("holds no WINPOINT.EXE"));
  // With WINPOINT.EXE present, the check moves on to the INTRFACE\CREDIT folder under the
  // application folder, which must not be empty.
  sandbox_.Write("drive_c/WINPOINT/WINPOINT.EXE", "MZ");
  EXPECT_THAT(Check("Point").text, HasSubstr("C:\\WINPOINT\\INTRFACE\\CREDIT\\ is empty"));
  sandbox_.Write("drive_c/WINPOINT/INTRFACE/CREDIT/KAVRO.IMP", "x");
  EXPECT_EQ(Check("Point").verdict, Verdict::kOk);
}

// The install folder, and what the agent reads and runs there, is nobody else's to change.
TEST_F(DoctorTest, InstallFolderOthersMayChange) {
  // The freshly written install folder passes. Mode 0777 makes it fail, and the text gives the
  // Windows path of LOS.ini and the octal mode.
  sandbox_.Write("drive_c/Program Files/Tarnwick/LOS.ini", "[Current LOS]\r\n");
  EXPECT_EQ(Check("Install folder").verdict, Verdict::kOk);
  std::filesystem::permissions(sandbox_.DriveC() / "Program Files/Tarnwick",
                               std::filesystem::perms(0777));
  const auto open_folder = Check("Install folder");
  EXPECT_EQ(open_folder.verdict, Verdict::kFail);
  EXPECT_THAT(open_folder.text, HasSubstr("C:\\Program Files\\Tarnwick\\LOS.ini"));
  EXPECT_THAT(open_folder.text, HasSubstr("mode 0777) may be written by other users"));
  // A user's own install folder, from the settings, is checked as well.
  std::filesystem::permissions(sandbox_.DriveC() / "Program Files/Tarnwick",
                               std::filesystem::perms(0755));
  sandbox_.Write("drive_c/Theirs/LOS.ini", "[Current LOS]\r\n");
  // An InstallDir setting adds a second folder to the check. Its LOS.ini is named once that folder
  // is opened to mode 0777.
  Store().SaveSetting("InstallDir", "120user", "C:\\Theirs\\");
  EXPECT_EQ(Check("Install folder").verdict, Verdict::kOk);
  std::filesystem::permissions(sandbox_.DriveC() / "Theirs", std::filesystem::perms(0777));
  EXPECT_THAT(Check("Install folder").text, HasSubstr("C:\\Theirs\\LOS.ini"));
}

// The folders the LOS's link settings name: a missing scan folder stops the control at its
// login, so the doctor says which and where; folders the agent makes are only noted.
TEST_F(DoctorTest, LosFoldersThatLosIniNames) {
  // LOSFILETYPE picks ABC, so the [ABC Settings] paths and the [ABC Prelink] command are checked.
  // The command is looked up inside the install folder.
  const std::string ini = "drive_c/Program Files/Tarnwick/LOS.ini";
  sandbox_.Write(
      ini,
      "[Current LOS]\r\nLOSFILETYPE=ABC\r\n[ABC Settings]\r\nScan Path=C:\\ABC\\scan\\\r\n"
      "PreLink Export Path=C:\\ABC\\export\\\r\nPostLink Import Path=Q:\\import\\\r\n"
      "[ABC Prelink]\r\nCommand1=convert.exe\r\n");
  // The missing scan folder is named with its host path. The Q: path fails because no drive Q: is
  // mapped, and the prelink program is missing. The missing export path raises no failure.
  const auto missing = Check("LOS folders");
  EXPECT_EQ(missing.verdict, Verdict::kFail);
  EXPECT_THAT(missing.text, HasSubstr("Scan Path names C:\\ABC\\scan\\ (" +
                                      (sandbox_.DriveC() / "ABC/scan").string()));
  EXPECT_THAT(missing.text, HasSubstr("PostLink Import Path names Q:\\import\\, on a drive that "
                                      "is not mapped"));
  EXPECT_THAT(missing.text,
              HasSubstr("the prelink program C:\\Program Files\\Tarnwick\\convert.exe"));
  EXPECT_THAT(missing.text, ::testing::Not(HasSubstr("PreLink Export Path")));

  // With the scan folder and program in place and the Q: line removed, the check passes. The
  // export path is listed with a note that the agent makes it.
  std::filesystem::create_directories(sandbox_.DriveC() / "ABC/scan");
  sandbox_.Write("drive_c/Program Files/Tarnwick/convert.exe", "MZ");
  sandbox_.Write(
      ini,
      "[Current LOS]\r\nLOSFILETYPE=ABC\r\n[ABC Settings]\r\nScan Path=C:\\ABC\\scan\\\r\n"
      "PreLink Export Path=C:\\ABC\\export\\\r\n[ABC Prelink]\r\nCommand1=convert.exe\r\n");
  const auto there = Check("LOS folders");
  EXPECT_EQ(there.verdict, Verdict::kOk);
  EXPECT_THAT(there.text, HasSubstr("PreLink Export Path C:\\ABC\\export\\ ("));
  EXPECT_THAT(there.text, HasSubstr("(made at the first login)"));
}

TEST_F(DoctorTest, SettingsDatabase) {
  // A settings database that does not exist yet still passes.
  EXPECT_EQ(Check("Settings").verdict, Verdict::kOk);  // not made yet
  Store().SaveSetting("Options", "Key", "Value");
  EXPECT_EQ(Check("Settings").verdict, Verdict::kOk);
  // Overwriting the database with 4096 bytes that are not a database fails the check, and the text
  // says to move the file away.
  sandbox_.Write("settings.db", std::string(4096, 'x'));
  const auto broken = Check("Settings");
  EXPECT_EQ(broken.verdict, Verdict::kFail);
  EXPECT_THAT(broken.text, HasSubstr("move it away"));
}

TEST_F(DoctorTest, OrderHistory) {
  EXPECT_THAT(Check("History").text, HasSubstr("not made yet"));
  const std::filesystem::path file = ResolveSettingsPath("").parent_path() / "history.db";
  JournalRow taken_up;
  taken_up.order = "o1";
  taken_up.step = "taken up";
  // A single taken-up row for order o1 makes the history count one order.
  OpenJournalFile(file, true)->Append(taken_up);
  const auto kept = Check("History");
  EXPECT_EQ(kept.verdict, Verdict::kOk);
  EXPECT_THAT(kept.text, HasSubstr("holds 1 order"));
  // A damaged history is only a note, while a damaged settings database fails.
  sandbox_.Write("history.db", std::string(4096, 'x'));
  const auto broken = Check("History");
  EXPECT_EQ(broken.verdict, Verdict::kNote);
  EXPECT_THAT(broken.text, HasSubstr("damaged"));
}

TEST_F(DoctorTest, ProviderReachableAndTrusted) {
  // With no URL the provider check is only a note. Once a URL is set, the recording client answers
  // and it passes.
  EXPECT_EQ(Check("Provider").verdict, Verdict::kNote);

  inputs_.url = "https://reports.example/";
  EXPECT_EQ(Check("Provider").verdict, Verdict::kOk);
  EXPECT_EQ(Check("Trust").verdict, Verdict::kNote);
  auto& recorded = static_cast<testing::RecordingHttpClient&>(*http_);
  EXPECT_EQ(recorded.sent.back().url, "https://reports.example/");
  // The reachability probe sends nothing carrying the password.
  EXPECT_FALSE(recorded.sent.back().carries_password);
  {
    // The block ends the store's life before the checks open the settings again. After
    // TrustServer, the Trust check turns from note to OK.
    SettingsStore store = Store();
    TrustServer(store, inputs_.url);
  }
  EXPECT_EQ(Check("Trust").verdict, Verdict::kOk);

  http_ = std::make_unique<UnreachableHttpClient>();
  const auto unreachable = Check("Provider");
  EXPECT_EQ(unreachable.verdict, Verdict::kFail);
  EXPECT_THAT(unreachable.text, HasSubstr("cannot find the server reports.example"));
}

TEST_F(DoctorTest, PrinterChosenDefaultOrNone) {
  // With no printer chosen, the CUPS default is used.
  EXPECT_THAT(Check("Printer").text, HasSubstr("Office (the default printer)"));
  Store().SavePageSetupPrinter("Lab");
  EXPECT_THAT(Check("Printer").text, HasSubstr("Lab (chosen"));
  Store().SavePageSetupPrinter("Gone");
  // A chosen printer that CUPS does not list fails the check.
  EXPECT_EQ(Check("Printer").verdict, Verdict::kFail);
  Store().SavePageSetupPrinter("");
  default_printer_ = "";
  // With nothing chosen and no default, the text gives an lpoptions command naming Office, the
  // first printer listed. With no printers at all, it points to print-to.
  EXPECT_THAT(Check("Printer").text, HasSubstr("lpoptions -d Office"));
  printers_.clear();
  EXPECT_THAT(Check("Printer").text, HasSubstr("CUPS knows no printer"));
  EXPECT_THAT(Check("Printer").text, HasSubstr("print-to = FOLDER"));
}

// print-to in place of a printer: the folder is the printer, and must take files.
TEST_F(DoctorTest, PrintToFolderStandsForThePrinter) {
  printers_.clear();
  // With no printers, a print-to folder stands in for one and passes. A folder path under a
  // regular file cannot take files, so it fails.
  inputs_.print_folder = (sandbox_.Root() / "printed").string();
  doctor::Finding kept = Check("Printer");
  EXPECT_EQ(kept.verdict, Verdict::kOk);
  EXPECT_THAT(kept.text, HasSubstr(inputs_.print_folder));
  sandbox_.Write("a-file", "not a folder");
  inputs_.print_folder = (sandbox_.Root() / "a-file" / "printed").string();
  EXPECT_EQ(Check("Printer").verdict, Verdict::kFail);
}

TEST_F(DoctorTest, ChromiumPortAndTheExitStatus) {
  // Both drives are made so that Drive map does not fail and force Report to return 1. The held
  // port is then only a note, and Report returns 0.
  std::filesystem::create_directories(sandbox_.DriveC());
  std::filesystem::create_directories(sandbox_.DriveD());
  port_holder_ = "process 42 (tarnwick)";
  EXPECT_THAT(Check("Port").text, HasSubstr("held by process 42 (tarnwick)"));
  std::ostringstream quiet;
  EXPECT_EQ(doctor::Report(findings_, quiet), 0) << quiet.str();  // notes stop nothing

  // A missing chromium is a failure. Report returns 1, prints a FAIL line as "Topic: text", and
  // counts the failures.
  programs_.erase("chromium");
  EXPECT_EQ(Check("Chromium").verdict, Verdict::kFail);
  std::ostringstream out;
  EXPECT_EQ(doctor::Report(findings_, out), 1);
  EXPECT_THAT(out.str(), HasSubstr("FAIL  Chromium: chromium is not on PATH"));
  EXPECT_THAT(out.str(), HasSubstr("1 check failed"));
}

}  // namespace
}  // namespace tarnwick
