// The mailbox download of a whole control against the sandbox provider: what the face
// shows, which reports reach Point, which pages are printed and opened, and when the
// browser window closes; a report cut short by a crash is handed on once.
#include "control/mailbox_cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/sandbox/sandbox_server.h"
#include "control/control_fixture.h"
#include "control/order_journal.h"
#include "control/report_spool.h"
#include "los/point_fixture.h"
#include "los/recording_program_starter.h"
#include "output/recording_printer.h"
#include "platform/settings_backend.h"
#include "testing/main_form_access.h"
#include "testing/recording_notifier.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// It never fails and ignores its stop token and error text. Each "PDF" is the page's HTML behind a
// fixed prefix, so a test can look for the page's own words in a printed job.
class FakeRenderer : public PdfRenderer {
 public:
  std::optional<std::string> HtmlToPdf(const std::string& html, const std::string&, std::stop_token,
                                       std::string&) override {
    return "%PDF " + html;
  }
};

// Records, for each print job, how many imports had started and how many windows had
// opened by then.
class OrderedPrinter : public testing::RecordingPrinter {
 public:
  // The starter and host are held by reference and must outlive the printer. In the fixture, both
  // are declared before `printer_`.
  OrderedPrinter(const testing::RecordingProgramStarter& programs, const TestHost& host)
      : programs_(programs), host_(host) {}
  PrintOutcome PrintPdf(const std::string& printer, const std::string& title,
                        const std::string& pdf, std::chrono::milliseconds timeout,
                        std::stop_token stop) override {
    // The counts are taken before the job prints. The table test compares them with the starts and
    // windows recorded before the download.
    seen.push_back({programs_.Starts().size(), host_.OpenedWindows().size()});
    // std::exchange empties `during_job` before calling it. A PrintPdf reached from inside the
    // callback therefore finds nothing to run, and the callback runs for one job only.
    if (during_job) std::exchange(during_job, {})();
    return RecordingPrinter::PrintPdf(printer, title, pdf, timeout, stop);
  }
  std::vector<std::pair<size_t, size_t>> seen;
  // Runs once, while the next job prints.
  std::function<void()> during_job;

 private:
  const testing::RecordingProgramStarter& programs_;
  const TestHost& host_;
};

// The cases that use this expect every queued report to come back in the one download.
sandbox::SandboxMailboxSwitches AllAtOnce() {
  sandbox::SandboxMailboxSwitches switches;
  switches.reports_per_answer = 0;
  return switches;
}
// The case that uses this expects the server's error text on the error line and the scan left
// waiting for Continue.
sandbox::SandboxMailboxSwitches WithError(const std::string& error) {
  sandbox::SandboxMailboxSwitches switches;
  switches.error = error;
  return switches;
}
// The cases that use this expect no import to start, whether or not reports are queued.
sandbox::SandboxMailboxSwitches NotADocument() {
  sandbox::SandboxMailboxSwitches switches;
  switches.invalid_document = true;
  return switches;
}

// The same path is set as the Point import program in the fixture and begins every expected import
// command line.
constexpr const char* kImportExe = "C:\\POINT\\import.exe";
// The spool lies under the install folder. When the test that sets InstallDir to "Q:\Tarnwick\"
// fails, its box names "Q:\Tarnwick\spool\".
constexpr const char* kSpool = "C:\\Program Files\\Tarnwick\\spool\\";

// The sandbox provider's answers, or one the test sets, as a server could send it.
class AnswerOverride : public HttpClient {
 public:
  // With `answer` set, every request gets that body as a 200 text/xml reply. With a gate as well,
  // the reply carries a share acquired for the body's size, so the hold lasts as long as the code
  // under test keeps the reply's share. Without `answer`, the request goes to the sandbox server.
  HttpClientResponse Send(const HttpClientRequest& request) override {
    if (answer) {
      // As the workstation's client does for a big answer: a share of its size.
      auto share = gate != nullptr ? std::make_shared<AnswerGate::Share>(
                                         gate->Acquire(answer->size(), [] { return false; }))
                                   : nullptr;
      return {200, "text/xml", *answer, share};
    }
    return real_->Send(request);
  }
  std::optional<std::string> answer;
  // When null, answers carry no share. Only the tests that watch the budget set it.
  AnswerGate* gate = nullptr;

 private:
  std::unique_ptr<HttpClient> real_ = MakeCurlHttpClient();
};

// A control without an event loop: the print window then waits for each job itself, as no
// manual clock can stand for a job running on another thread.
class MailboxCycleTest : public testing::SandboxTest {
 protected:
  // The server starts first so that BaseUrl is valid for the identity. The session is then set by
  // hand: logged in, Point 4.3 installed, LOS point36, scanning with no ticks yet. MailboxTimeout
  // of 45 is the tick count at which the table's waiting cases switch from waiting to closing. The
  // KAVRO.IMP template is written because every import command line names it.
  MailboxCycleTest() {
    server_.Start();
    control_ = std::make_unique<MainForm>(
        ControlServices{host_, container_, wall_clock_, *store_, *http_, workstation_});
    control_->OnStartup({});
    control_->UserControl_Initialize();
    MainForm& form = *control_;
    // The cycle runs on the control's report road but with the test's starter, renderer and
    // printer, so starts and print jobs are recorded rather than run.
    cycle_ = std::make_unique<MailboxCycle>(form.ReportRoad(),
                                            ReportServices{programs_, renderer_, printer_});
    ControlState& state = testing::StateOf(form);
    state.session.identity = {"DEMO", "1001", "officer", "Pass1234", server_.BaseUrl()};
    state.session.LoggedIn = true;
    state.session.Settings.LOS = "point36";
    state.session.Settings.MailboxTimeout = 45;
    state.Scan.SetForTest(ScanState::kScanning, 0, false);
    state.Point.PointInstalled = true;
    state.Point.PointIs43 = true;
    state.Point.PointImportExe = kImportExe;
    state.Point.PointBorrowerDir = point_.BorrowerDir();
    state.Los.link.ExportFolder = point_.CreditDir();
    // Without a browser window recorded, the cases that expect the page to close would have
    // nothing to close.
    form.SetBrowserHwnd();
    Put(point_.CreditDir() + "KAVRO.IMP", "template");
  }

  // A Windows path such as C:\POINT\...\X.BRW is first turned into its host path under the
  // sandbox, then made relative to the sandbox root, as Write expects.
  void Put(const std::string& windows_path, std::string_view bytes) {
    sandbox_.Write(point_.Host(windows_path).lexically_relative(sandbox_.Root()), bytes);
  }
  // A report for the borrower file NAME.BRW, which exists.
  sandbox::SandboxReport Report(const std::string& name) {
    // The .BRW file is written so that the report names a borrower file that exists. The record
    // has 81 tab-separated fields, 80 tabs in all: field 0 is the .BRW path, field 80 the name,
    // and the rest are empty. The provider, site and user match the fixture's identity.
    const std::string brw = point_.BorrowerDir() + name + ".BRW";
    Put(brw, "borrower");
    std::vector<std::string> fields(81, "");
    fields[0] = brw;
    fields[80] = name;
    std::string record;
    for (size_t i = 0; i < fields.size(); ++i) record += (i ? "\t" : "") + fields[i];
    return {"DEMO", "1001", "officer", "point43", brw, "CREDIT", record, ""};
  }
  // For "SMITH" this is the import program, then SMITH.txt in the borrower folder, then KAVRO.IMP
  // in the credit folder, then "/L /E", each separated by one blank.
  std::string ImportCall(const std::string& name) const {
    return std::string(kImportExe) + " " + point_.BorrowerDir() + name + ".txt " +
           point_.CreditDir() + "KAVRO.IMP /L /E";
  }

  // The clock never moves unless a test moves it, so times shown on the face stay at 09:30.
  ManualWallClock wall_clock_{LocalTimePoint(2026, 12, 12, 9, 30, 0)};
  TestHost host_;
  testing::FakeContainer container_;
  std::unique_ptr<SettingsStore> store_ =
      std::make_unique<SettingsStore>(OpenSettingsBackend(sandbox_.Root() / "settings.db"));
  // The field is typed as AnswerOverride, not HttpClient, so that tests can set `answer` and
  // `gate` on the same client the control uses.
  std::unique_ptr<AnswerOverride> http_ = std::make_unique<AnswerOverride>();
  Workstation workstation_{sandbox_.Files().Drives(), wall_clock_};
  std::unique_ptr<MainForm> control_;
  testing::PointInstallation point_{sandbox_};
  sandbox::SandboxServer server_;
  testing::RecordingProgramStarter programs_;
  FakeRenderer renderer_;
  // It is declared after `programs_` and `host_` because it holds references to both.
  OrderedPrinter printer_{programs_, host_};
  std::unique_ptr<MailboxCycle> cycle_;
};

// Control, server, printer and host persist from case to case. Each case therefore resets the
// queue, pending orders, ticks, print and view settings, status and scan state first, then checks
// only what changed during its single download.
TEST_F(MailboxCycleTest, AnswersReachTheFaceThePointAndThePrinter) {
  struct Case {
    const char* name;
    std::vector<std::string> reports;  // borrower names queued at the sandbox
    sandbox::SandboxMailboxSwitches switches;
    std::vector<std::string> pending;
    bool auto_print = false;
    bool auto_view = false;
    // Expected:
    std::string status;
    bool closes = false;
    bool mailbox_pending = false;
    bool scan_ready = true;
    size_t prints = 0;
    size_t views = 0;
    // What the error line says ("" when it is hidden): the server's error, the order
    // waited for, or why the page closes.
    std::string error = "";
    // Ticks are counted against MailboxTimeout: 44 keeps waiting and 45 gives up, as the two
    // pending cases around the limit show.
    long ticks = 5;  // scan ticks since the last order was found
  };
  const Case cases[] = {
      {"empty answer, nothing pending",
       {},
       {},
       {},
       false,
       false,
       kClosingText,
       true,
       false,
       true,
       0,
       0,
       "There was nothing to do: no order was waiting in the LOS and no report was due."},
      {"empty answer, an order pending",
       {},
       {},
       {"C:\\ELSE.BRW"},
       false,
       false,
       "Before",
       false,
       false,
       true,
       0,
       0,
       "Waiting for the report for ELSE; checking every 5 seconds."},
      {"empty answer, an order pending one tick short of the time-out",
       {},
       {},
       {"C:\\ELSE.BRW"},
       false,
       false,
       "Before",
       false,
       false,
       true,
       0,
       0,
       "Waiting for the report for ELSE; checking every 5 seconds.",
       44},
      {"empty answer, an order pending for MailboxTimeout ticks",
       {},
       {},
       {"C:\\ELSE.BRW"},
       false,
       false,
       kClosingText,
       true,
       false,
       true,
       0,
       0,
       "The report for ELSE has not come yet; it will be fetched the next time this page is "
       "opened.",
       45},
      {"two imports, then their pages printed",
       {"SMITH", "JONES"},
       AllAtOnce(),
       {},
       true,
       false,
       kPrintingReportText,
       false,
       true,
       true,
       2},
      {"pages printed, all of them, then opened",
       {"SMITH", "JONES"},
       AllAtOnce(),
       {},
       true,
       true,
       kViewingReportText,
       false,
       true,
       true,
       2,
       2},
      {"error with an import",
       {"SMITH"},
       WithError("Card declined"),
       {},
       false,
       false,
       kServerErrorText,
       false,
       true,
       false,
       0,
       0,
       "Card declined"},
      {"not a document: no page printed, the window still closes",
       {"SMITH"},
       NotADocument(),
       {},
       true,
       true,
       kClosingText,
       true,
       false,
       false,
       0,
       0,
       "Every report has come; nothing more is waiting."},
      {"not a document, an order pending",
       {},
       NotADocument(),
       {"C:\\ELSE.BRW"},
       false,
       false,
       kInvalidMailboxText,
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<sandbox::SandboxReport> queued;
    for (const std::string& name : c.reports) queued.push_back(Report(name));
    server_.State().Change([&](sandbox::SandboxData& data) {
      data.mailbox = queued;
      data.mailbox_switches = c.switches;
    });
    ControlState& state = testing::StateOf(*control_);
    // Without clearing, a pending order from an earlier case would carry into a case that expects
    // none.
    state.Scan.ClearPendingOrders();
    for (const std::string& key : c.pending) state.Scan.AddPendingOrder(key);
    state.Scan.SetForTest(ScanState::kScanning, c.ticks, false);
    state.session.Settings.AutoPrint = c.auto_print;
    state.session.Settings.AutoviewReports = c.auto_view;
    // A case whose download leaves the status alone shows "Before", which proves the status was
    // not rewritten.
    testing::FaceOf(*control_).ShowStatus("Before");
    // An earlier case can leave the scan waiting for Continue. Resuming keeps that from carrying
    // into this case's readiness checks.
    testing::FaceOf(*control_).ResumeScanning();
    // These are baselines because starts, jobs, windows and closes accumulate across the cases.
    const size_t starts = programs_.Starts().size();
    const size_t jobs = printer_.Jobs().size();
    const size_t windows = host_.OpenedWindows().size();
    const int closes = host_.BrowserCloses();

    cycle_->CheckPointMailbox();

    EXPECT_EQ(testing::FaceOf(*control_).lblStatus.Caption(), c.status);
    EXPECT_EQ(host_.BrowserCloses() - closes, c.closes ? 1 : 0);
    EXPECT_EQ(state.Scan.MailboxPending(), c.mailbox_pending);
    EXPECT_EQ(state.Scan.Ready(), c.scan_ready);
    // The Continue button is shown exactly when the scan is not ready to go on.
    EXPECT_EQ(testing::FaceOf(*control_).btnContinue.Visible(), !c.scan_ready);
    EXPECT_THAT(host_.MessageBoxes(), IsEmpty());
    // With a valid document, one import per queued report is expected, in queue order. With an
    // invalid document, none is expected.
    const bool imported = !c.switches.invalid_document;
    std::vector<std::string> calls;
    if (imported) {
      for (const std::string& name : c.reports) calls.push_back(ImportCall(name));
    }
    EXPECT_THAT(
        std::vector<std::string>(programs_.Starts().begin() + starts, programs_.Starts().end()),
        ElementsAreArray(calls));
    ASSERT_EQ(printer_.Jobs().size() - jobs, c.prints);
    for (size_t i = jobs; i < printer_.Jobs().size(); ++i) {
      // Every import of the answer went to Point before the first page was printed, and
      // no page was opened before the last was printed.
      EXPECT_EQ(printer_.seen[i].first, starts + calls.size());
      EXPECT_EQ(printer_.seen[i].second, windows);
    }
    ASSERT_EQ(host_.OpenedWindows().size() - windows, c.views);
    for (size_t i = windows; i < host_.OpenedWindows().size(); ++i) {
      // Each opened page carries the provider, site and user of the fixture's identity.
      EXPECT_THAT(host_.OpenedWindows()[i].path, HasSubstr("&PID=DEMO&SID=1001&UID=officer"));
    }
    EXPECT_EQ(testing::FaceOf(*control_).lblError.Visible(), !c.error.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(testing::FaceOf(*control_).lblError.Caption(), c.error);
    }
  }
  // Once every case has run, each answer that was spooled has been handed on and removed.
  EXPECT_THAT(ReportSpool(sandbox_.Files(), "C:\\Program Files\\Tarnwick\\spool\\").Entries(),
              IsEmpty());
}

// The hook routes the control's mailbox check to the cycle. From 3 ticks, the first timer tick
// reaches 4 and downloads nothing, and the second reaches 5 and downloads.
TEST_F(MailboxCycleTest, TheFifthScanTickDownloadsTheMailboxIntoPoint) {
  server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = {Report("SMITH")}; });
  control_->OnMailboxCheck([this](MainForm&) { cycle_->CheckMailbox(); });
  testing::StateOf(*control_).Scan.SetForTest(ScanState::kScanning, 3, false);
  control_->ScanTimer_Timer();
  EXPECT_THAT(programs_.Starts(), IsEmpty());
  control_->ScanTimer_Timer();
  EXPECT_THAT(programs_.Starts(), ElementsAre(ImportCall("SMITH")));
}

TEST_F(MailboxCycleTest, AFailureIsReportedUnderTheStepAndCheckMailox) {
  // Nothing listens on port 1 of the loopback address, so the download fails with a refused
  // connection.
  testing::StateOf(*control_).session.identity.url = "http://127.0.0.1:1/";
  host_.ExpectMsgBox(kVbOk, "connection refused");
  cycle_->CheckPointMailbox();
  ASSERT_EQ(host_.MessageBoxes().size(), 1u);
  // The box names the step where the failure happened, with the method name as the code spells it.
  EXPECT_THAT(host_.MessageBoxes()[0].text, HasSubstr(" in DownloadMailbox.CheckMailox:"));
  EXPECT_EQ(host_.MessageBoxes()[0].title, kErrorReportTitle);
}

// While the provider cannot be reached: one box, then the error line says so and when the
// next try is, until the provider answers again.
TEST_F(MailboxCycleTest, AProviderThatCannotBeReachedIsBoxedOnceThenSaidOnTheErrorLine) {
  std::string& url = testing::StateOf(*control_).session.identity.url;
  const std::string reachable = url;
  url = "http://127.0.0.1:1/";
  host_.ExpectMsgBox(kVbOk, "connection refused");
  // Three downloads fail in a row, but the person sees one box. The later failures go only to the
  // error line.
  for (int download = 0; download < 3; ++download) cycle_->CheckPointMailbox();
  EXPECT_EQ(host_.MessageBoxes().size(), 1u);
  const Label& error = testing::FaceOf(*control_).lblError;
  EXPECT_TRUE(error.Visible());
  EXPECT_EQ(error.ForeColor(), kColorRed);
  EXPECT_THAT(error.Caption(),
              HasSubstr("The provider's server cannot be reached (connection refused by "
                        "127.0.0.1:1"));
  // The clock stands at 09:30:00, so the next try falls within the same minute.
  EXPECT_THAT(error.Caption(), HasSubstr("; the next try is at 09:30:"));
  // The provider answers again, an order waiting for its report: the line says that instead.
  url = reachable;
  // With the provider back and an order pending, the red failure line gives way to the black
  // waiting line, and no new box appears.
  testing::StateOf(*control_).Scan.AddPendingOrder("C:\\POINT\\ELSE.BRW");
  cycle_->CheckPointMailbox();
  EXPECT_TRUE(error.Visible());
  EXPECT_EQ(error.Caption(), "Waiting for the report for ELSE; checking every 5 seconds.");
  EXPECT_EQ(error.ForeColor(), kColorBlack);
  EXPECT_EQ(host_.MessageBoxes().size(), 1u);
}

TEST_F(MailboxCycleTest, ASpoolThatCannotBeKeptStillLetsTheReportsThroughAndSaysSo) {
  server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = {Report("SMITH")}; });
  // With the spool's drive missing, the report is still imported. The one box names the spool
  // folder and the step that failed.
  testing::StateOf(*control_).session.InstallDir = "Q:\\Tarnwick\\";  // no drive Q:
  host_.ExpectMsgBox(kVbOk, "Q:\\Tarnwick\\spool\\");
  cycle_->CheckPointMailbox();
  EXPECT_THAT(programs_.Starts(), ElementsAre(ImportCall("SMITH")));
  ASSERT_EQ(host_.MessageBoxes().size(), 1u);
  EXPECT_THAT(host_.MessageBoxes()[0].text, HasSubstr(" in DownloadComplete.CheckMailox:"));
}

TEST_F(MailboxCycleTest, ASpooledAnswerLeftByACrashIsFinishedOnceBeforeTheNextDownload) {
  // A crash after the first of two reports was handed on: the spool holds the answer with
  // report 0 marked done.
  server_.State().Change([&](sandbox::SandboxData& data) {
    data.mailbox = {Report("SMITH"), Report("JONES")};
    data.mailbox_switches.reports_per_answer = 0;
  });
  // The answer is fetched straight from the sandbox. No `answer` is set, so the request passes
  // through to the server and holds both reports, as a real download would.
  const std::string answer =
      http_
          ->Send(HttpClientRequest::Post(
              server_.BaseUrl() + kMailboxPath,
              BuildMailboxXml(testing::StateOf(*control_).session.identity, "point43")))
          .body;
  // The key matches the fixture's identity and LOS, so the control looks in this spool entry at
  // its next check.
  ReportSpool spool(sandbox_.Files(), kSpool, SpoolKey("DEMO", "1001", "officer", "point36"));
  {
    // The crashed control's claim went with it.
    SpoolEntry entry = spool.Put(answer);
    spool.MarkDone(entry, 0);
  }
  // Over the two checks, SMITH, already marked done, is never imported again, and JONES from the
  // spool is imported before BROWN from the new download.
  server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = {Report("BROWN")}; });

  cycle_->CheckPointMailbox();
  cycle_->CheckPointMailbox();

  EXPECT_THAT(programs_.Starts(), ElementsAre(ImportCall("JONES"), ImportCall("BROWN")));
  EXPECT_THAT(spool.Entries(), IsEmpty());
  EXPECT_THAT(host_.MessageBoxes(), IsEmpty());
}

TEST_F(MailboxCycleTest, ReportsAreHandedOnFromTheBytesTheServerSent) {
  // Well-formed as sent; a copy written back out by the document would not read again.
  http_->answer = "\t<?xmle encoding=''?><root><interfaces><interface><imports><import><data>" +
                  Report("SMITH").data +
                  "</data></import></imports></interface></interfaces></root>";
  cycle_->CheckPointMailbox();
  EXPECT_THAT(programs_.Starts(), ElementsAre(ImportCall("SMITH")));
  EXPECT_THAT(host_.MessageBoxes(), IsEmpty());
  EXPECT_THAT(ReportSpool(sandbox_.Files(), kSpool).Entries(), IsEmpty());
}

// Records how much of the workstation's answer budget was held as each program started.
class GateWatchingStarter : public testing::RecordingProgramStarter {
 public:
  // The gate is read at the moment each program starts, which is before the recorded start is
  // made.
  explicit GateWatchingStarter(const AnswerGate& gate) : gate_(gate) {}
  ProgramRun Start(const std::string& command_line) override {
    held.push_back(gate_.InUse());
    return RecordingProgramStarter::Start(command_line);
  }
  std::vector<std::size_t> held;

 private:
  const AnswerGate& gate_;
};

TEST_F(MailboxCycleTest,
       AnAnswerHoldsItsShareUntilItsReportsAreHandedOnAndOnlyItsReportsWhileThePersonIsAsked) {
  // The first report names a borrower file this workstation lacks (the person is asked
  // twice), the second one that exists (its import starts).
  std::string gone = Report("SMITH").data;
  // Only the path before the first tab is replaced, so the record keeps its other 80 fields but
  // names GONE.BRW, which was never written.
  gone = point_.BorrowerDir() + "GONE.BRW" + gone.substr(gone.find('\t'));
  http_->answer = "<root><interfaces><interface><imports><import><data>" + gone +
                  "</data></import><import><data>" + Report("SMITH").data +
                  "</data></import></imports></interface></interfaces></root>";
  AnswerGate gate;
  http_->gate = &gate;
  GateWatchingStarter programs(gate);
  // A separate cycle is built so that imports go through the gate-watching starter. The fixture's
  // cycle is not used here.
  MailboxCycle cycle(control_->ReportRoad(), ReportServices{programs, renderer_, printer_});
  std::vector<std::size_t> held_while_asked;
  auto watch = [&] { held_while_asked.push_back(gate.InUse()); };
  // The person answers No to the automatic import, then OK to the box naming GONE.txt. Each
  // callback records the gate's hold at that moment.
  host_.ExpectMsgBox(kVbNo, "cannot be automatically imported", watch)
      .ExpectMsgBox(kVbOk, "GONE.txt", watch);
  cycle.CheckPointMailbox();
  // While the person is asked, only the memory the reports keep is held (not the answer's
  // markup, which is gone).
  const std::size_t reports = gone.size() + Report("SMITH").data.size();
  // The two reports together are smaller than the whole answer, so the two expected holds can be
  // told apart.
  ASSERT_LT(reports, http_->answer->size());
  EXPECT_THAT(held_while_asked, ElementsAre(reports, reports));
  EXPECT_THAT(programs.Starts(), ElementsAre(ImportCall("SMITH")));
  // While SMITH's import started, the gate held the whole answer's size. After the check returns,
  // it holds nothing.
  EXPECT_THAT(programs.held, ElementsAre(http_->answer->size()));
  EXPECT_EQ(gate.InUse(), 0u);
}

TEST_F(MailboxCycleTest, TheReportsBeforeOneThatAsksThePersonAreInPointBeforeTheQuestion) {
  std::string gone = Report("SMITH").data;
  gone = point_.BorrowerDir() + "GONE.BRW" + gone.substr(gone.find('\t'));
  // The report that asks the person sits between SMITH and JONES. When the person is asked, only
  // SMITH's import has started. JONES's starts after the answers are given.
  http_->answer = "<root><interfaces><interface><imports><import><data>" + Report("SMITH").data +
                  "</data></import><import><data>" + gone + "</data></import><import><data>" +
                  Report("JONES").data +
                  "</data></import></imports></interface></interfaces></root>";
  std::vector<std::string> started_when_asked;
  host_
      .ExpectMsgBox(kVbNo, "cannot be automatically imported",
                    [&] { started_when_asked = programs_.Starts(); })
      .ExpectMsgBox(kVbOk, "GONE.txt");
  cycle_->CheckPointMailbox();
  EXPECT_THAT(started_when_asked, ElementsAre(ImportCall("SMITH")));
  EXPECT_THAT(programs_.Starts(), ElementsAre(ImportCall("SMITH"), ImportCall("JONES")));
  // Answering No still leaves GONE's report as GONE.txt in the credit folder.
  EXPECT_TRUE(sandbox_.Files().IsFile(point_.CreditDir() + "GONE.txt"));
  EXPECT_THAT(ReportSpool(sandbox_.Files(), kSpool).Entries(), IsEmpty());
}

TEST_F(MailboxCycleTest, AnAnswerLeftInTheSpoolIsHandedOnWithinAShareOfItsSize) {
  // Left by a control that ended in the middle; bigger than an answer that needs no share.
  const std::string answer = "<root><interfaces><interface><note>" +
                             std::string(AnswerGate::kFreeBytes, 'x') +
                             "</note><imports><import><data>" + Report("SMITH").data +
                             "</data></import></imports></interface></interfaces></root>";
  ReportSpool(sandbox_.Files(), kSpool, SpoolKey("DEMO", "1001", "officer", "point36")).Put(answer);
  // This watches the workstation's own gate, the one the control's downloads use, rather than a
  // gate of the test's.
  GateWatchingStarter programs(workstation_.Answers());
  MailboxCycle cycle(control_->ReportRoad(), ReportServices{programs, renderer_, printer_});
  cycle.CheckPointMailbox();
  EXPECT_THAT(programs.Starts(), ElementsAre(ImportCall("SMITH")));
  EXPECT_THAT(programs.held, ElementsAre(answer.size()));
  EXPECT_EQ(workstation_.Answers().InUse(), 0u);
}

TEST_F(MailboxCycleTest, AReportThatCannotBeHandedOnIsSetAsideAfterThreeDownloads) {
  // A record too short for Point: each download that tries it fails, says so and offers to
  // continue scanning; the third sets it aside, and the reports after it flow.
  sandbox::SandboxReport short_record = Report("SMITH");
  // A record of only two fields is too short for Point, so every download that tries it fails with
  // a "too few" box.
  short_record.data = "C:\\SHORT.BRW\tSHORT";
  server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = {short_record}; });
  const std::string failed = std::string(kSpool) + "failed\\";
  for (int download = 1; download <= 3; ++download) {
    SCOPED_TRACE(download);
    // A new cycle stands for a new control. The failure count still reaches three because it is
    // kept on disk. BROWN is queued now, but the spooled short record is tried before it on each
    // download.
    if (download == 2) {
      // The next control's life: the count is on disk.
      cycle_ = std::make_unique<MailboxCycle>(control_->ReportRoad(),
                                              ReportServices{programs_, renderer_, printer_});
      server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = {Report("BROWN")}; });
    }
    host_.ExpectMsgBox(kVbOk, "too few");
    // Each download starts from a scan that is resumed and continued. Otherwise the previous
    // failure, which leaves the scan waiting, would stop the check.
    testing::FaceOf(*control_).ResumeScanning();
    testing::StateOf(*control_).Scan.On(ScanEvent::kContinue);
    cycle_->CheckPointMailbox();
    EXPECT_TRUE(testing::FaceOf(*control_).btnContinue.Visible());
    EXPECT_FALSE(testing::StateOf(*control_).Scan.Ready());
    const std::string& text = host_.MessageBoxes().back().text;
    // Only the third box names the failed folder, as both the Windows path and the host path.
    EXPECT_EQ(text.find(failed) != std::string::npos, download == 3);
    EXPECT_EQ(text.find((sandbox_.DriveC() / "Program Files/Tarnwick/spool/failed").string()) !=
                  std::string::npos,
              download == 3);
  }
  EXPECT_THAT(programs_.Starts(), IsEmpty());
  testing::StateOf(*control_).Scan.On(ScanEvent::kContinue);
  cycle_->CheckPointMailbox();
  // Once the short record is set aside, the next download reaches BROWN.
  EXPECT_THAT(programs_.Starts(), ElementsAre(ImportCall("BROWN")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                              sandbox_.DriveC() / "Program Files/Tarnwick/spool/failed"),
                          {}),
            2);  // the answer and its failures
}

TEST_F(MailboxCycleTest, TheDesktopIsToldOfReportsHandedOnAndOfOneThatWasNot) {
  auto recording = std::make_unique<testing::RecordingNotifier>();
  testing::RecordingNotifier& notices = *recording;
  // The notifier goes into the workstation before the cycle is rebuilt, so the new cycle's notices
  // reach the recording.
  workstation_.UseNotifier(std::move(recording));
  cycle_ = std::make_unique<MailboxCycle>(control_->ReportRoad(),
                                          ReportServices{programs_, renderer_, printer_});
  testing::StateOf(*control_).session.Settings.LOSDescription = "Point 4.3";
  sandbox::SandboxReport short_record = Report("SHORT");
  short_record.data = "C:\\SHORT.BRW\tSHORT";
  struct Case {
    const char* name;
    std::vector<sandbox::SandboxReport> mailbox;
    std::vector<std::string> notices;  // summary | body, "!" before an urgent one
  };
  // In this order: the record Point cannot take stays in the spool and is tried again.
  const Case cases[] = {
      {"an empty mailbox", {}, {}},
      {"a report",
       {Report("SMITH")},
       {"A credit report has arrived|The report was handed to Point 4.3."}},
      {"a report Point cannot take",
       {short_record},
       {"!A credit report could not be handed on|too few"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = c.mailbox; });
    // The urgent case also shows a box, so that box is expected before the download.
    if (!c.notices.empty() && c.notices[0][0] == '!') host_.ExpectMsgBox(kVbOk, "too few");
    testing::FaceOf(*control_).ResumeScanning();
    // Five ticks make the download due, so each case's check actually runs.
    testing::StateOf(*control_).Scan.SetForTest(ScanState::kScanning, 5, false);
    cycle_->CheckPointMailbox();
    std::vector<std::string> told;
    for (const DesktopNotice& notice : notices.Take()) {
      told.push_back((notice.urgent ? "!" : "") + notice.summary + "|" + notice.body);
    }
    ASSERT_EQ(told.size(), c.notices.size()) << ::testing::PrintToString(told);
    for (size_t i = 0; i < told.size(); ++i) {
      const std::string& expected = c.notices[i];
      const size_t bar = expected.find('|');
      // The summary, up to and including the bar, must match exactly. The body need only contain
      // the expected words.
      EXPECT_EQ(told[i].substr(0, bar + 1), expected.substr(0, bar + 1));
      EXPECT_THAT(told[i].substr(bar + 1), HasSubstr(expected.substr(bar + 1)));
    }
  }
}

TEST_F(MailboxCycleTest, APageClosedDuringTheBorrowerFileDialogLeavesTheReportSpooled) {
  sandbox::SandboxReport no_path = Report("SMITH");
  // The record loses everything before its first tab, so it names no borrower file. The control
  // then shows the borrower file dialog.
  no_path.data = no_path.data.substr(no_path.data.find('\t'));
  server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = {no_path}; });
  // The page closes while the dialog is open. Hiding the dialog afterwards lets the modal call
  // return.
  host_.ExpectModal("frmPointFile", [this](Form& dialog) {
    host_.ClosePage();
    dialog.Hide();
  });
  cycle_->CheckPointMailbox();
  EXPECT_THAT(programs_.Starts(), IsEmpty());
  EXPECT_THAT(host_.MessageBoxes(), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(point_.Host(point_.CreditDir() + "SMITH.txt")));
  std::vector<SpoolEntry> left =
      ReportSpool(sandbox_.Files(), kSpool, SpoolKey("DEMO", "1001", "officer", "point36"))
          .Entries();
  ASSERT_EQ(left.size(), 1u);
  // The entry stays with no report marked done, so the next page to open hands the report on
  // again.
  EXPECT_THAT(left[0].done, IsEmpty());
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The history of the reports a download hands on: each joins the order it answers, with
// where its file went, its import, and how its page was printed and opened.
TEST_F(MailboxCycleTest, EachReportsStepsJoinTheOrderItAnswersInTheHistory) {
  OrderJournal& journal = workstation_.Journal();
  // The history is opened in the sandbox root, so the download's steps are written to a file this
  // test can read back.
  ASSERT_EQ(journal.Open(sandbox_.Root() / kJournalFileName, kDefaultHistoryDays), "");
  // SMITH's order went out from this workstation; nothing was sent for JONES here.
  const std::string smith_order = journal.NewOrderId();
  for (const char* name : {journal_step::kTakenUp, journal_step::kSent}) {
    JournalRow row;
    row.order = smith_order;
    row.step = name;
    row.los = "point36";
    // The key is the .BRW path that SMITH's report names, which is how the report joins this order
    // rather than starting one of its own.
    row.los_key = point_.BorrowerDir() + "SMITH.BRW";
    row.borrower = "John Smith";
    journal.Record(row);
  }
  server_.State().Change([&](sandbox::SandboxData& data) {
    data.mailbox = {Report("SMITH"), Report("JONES")};
    data.mailbox_switches = AllAtOnce();
  });
  // The first job, SMITH's, prints as job 17 on LaserJet. The second, JONES's, fails, which also
  // brings up a box.
  printer_.EndJobsWith({{PrintOutcome::Kind::kPrinted, "", 17, "LaserJet"},
                        {PrintOutcome::Kind::kFailed, "the printer LaserJet has stopped"}});
  ControlState& state = testing::StateOf(*control_);
  state.session.Settings.AutoPrint = true;
  state.session.Settings.AutoviewReports = true;
  host_.ExpectMsgBox(kVbOk, "the printer LaserJet has stopped");

  cycle_->CheckPointMailbox();

  // The indexes expect the order the download made for JONES ahead of SMITH's earlier order.
  std::vector<OrderSummary> orders = journal.Orders(0);
  ASSERT_EQ(orders.size(), 2u);
  auto names = [](const OrderSummary& order) {
    std::vector<std::string> steps;
    for (const JournalRow& row : order.steps) steps.push_back(row.step);
    return steps;
  };
  const OrderSummary& smith = orders[1];
  EXPECT_EQ(smith.id, smith_order);
  EXPECT_THAT(names(smith), ElementsAre(journal_step::kTakenUp, journal_step::kSent,
                                        journal_step::kReceived, journal_step::kWritten,
                                        journal_step::kImportStarted, journal_step::kReportPage,
                                        journal_step::kPrinted, journal_step::kOpened));
  EXPECT_EQ(smith.state, "printed");
  EXPECT_EQ(smith.report_file, point_.BorrowerDir() + "SMITH.txt");
  EXPECT_TRUE(std::filesystem::exists(smith.report_host_file)) << smith.report_host_file;
  EXPECT_FALSE(smith.report_address.empty());
  // Step 2 is the received step, step 4 the import start with its command line, and step 6 the
  // print with printer and job number.
  EXPECT_THAT(smith.steps[2].detail, HasSubstr("spool entry "));
  EXPECT_EQ(smith.steps[4].detail, ImportCall("SMITH"));
  EXPECT_EQ(smith.steps[6].detail, "LaserJet");
  EXPECT_EQ(smith.steps[6].number, 17);

  // A report no order of the history waited for is an order of its own, named as the
  // report names its borrower.
  const OrderSummary& jones = orders[0];
  EXPECT_EQ(jones.borrower, "JONES");
  EXPECT_THAT(names(jones), ElementsAre(journal_step::kReceived, journal_step::kWritten,
                                        journal_step::kImportStarted, journal_step::kReportPage,
                                        journal_step::kPrintFailed, journal_step::kOpened));
  EXPECT_EQ(jones.state, "failed");
  EXPECT_THAT(jones.detail, HasSubstr("the printer LaserJet has stopped"));

  // Point's imports are not waited for: each one's end joins its order at the next check.
  // SMITH's ended well after its report was printed; JONES's ended badly.
  ASSERT_THAT(programs_.Starts(), ElementsAre(ImportCall("SMITH"), ImportCall("JONES")));
  // The first recorded start, SMITH's, ends with status 0. The next check writes its import-ended
  // step, and SMITH stays printed.
  programs_.End(testing::RecordingProgramStarter::PidOf(0), 0);
  cycle_->CheckPointMailbox();
  // JONES's import ends with status 3, and two more checks follow. The order's state stays
  // "failed", with the status given in its detail.
  programs_.End(testing::RecordingProgramStarter::PidOf(1), 3);
  cycle_->CheckPointMailbox();
  cycle_->CheckPointMailbox();
  orders = journal.Orders(0);
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(names(orders[1]).back(), journal_step::kImportEnded);
  EXPECT_EQ(orders[1].steps.back().number, 0);
  EXPECT_EQ(orders[1].steps.back().detail, ImportCall("SMITH"));
  EXPECT_EQ(orders[1].state, "printed");
  EXPECT_THAT(names(orders[0]), ElementsAre(journal_step::kReceived, journal_step::kWritten,
                                            journal_step::kImportStarted, journal_step::kReportPage,
                                            journal_step::kPrintFailed, journal_step::kOpened,
                                            journal_step::kImportEnded));
  EXPECT_EQ(orders[0].state, "failed");
  EXPECT_EQ(orders[0].detail, "the import program ended with status 3");
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST_F(MailboxCycleTest,
       PrintAgainPrintsTheReportPageOrFileAndWritesTheStepOrNamesAFileThatIsGone) {
  OrderJournal& journal = workstation_.Journal();
  ASSERT_EQ(journal.Open(sandbox_.Root() / kJournalFileName, kDefaultHistoryDays), "");
  // Returns the first order whose borrower matches exactly. If none does, it fails the test and
  // returns an empty summary.
  auto find = [&](const std::string& borrower) {
    for (const OrderSummary& order : journal.Orders(0)) {
      if (order.borrower == borrower) return order;
    }
    ADD_FAILURE() << "no order of " << borrower;
    return OrderSummary{};
  };
  // An X12 report written as 0.200 with its print image beside it, and one whose file went.
  auto written = [&](const std::string& borrower, const std::string& file) {
    JournalRow row;
    row.order = journal.NewOrderId();
    row.borrower = borrower;
    row.los = "x12demo";
    row.step = journal_step::kWritten;
    row.file = file;
    row.host_file = point_.Host(file).string();
    journal.Record(row);
  };
  // 0.864 is the print image beside the report file 0.200. Ann Brown's 7.200 is never written.
  Put("C:\\X12\\import\\0.200", "ST*200");
  Put("C:\\X12\\import\\0.864", "CREDIT REPORT OF MARY <JONES>");
  written("Mary Jones", "C:\\X12\\import\\0.200");
  written("Ann Brown", "C:\\X12\\import\\7.200");
  // A Point report the provider gave a page for.
  server_.State().Change([&](sandbox::SandboxData& data) { data.mailbox = {Report("SMITH")}; });
  cycle_->CheckPointMailbox();
  // The job outcomes are set after the download. PrintAgain's first job is then 23 and its second
  // 24, and the count of one job after SMITH shows the download printed nothing.
  printer_.EndJobsWith({{PrintOutcome::Kind::kPrinted, "", 23, "LaserJet"},
                        {PrintOutcome::Kind::kPrinted, "", 24, "LaserJet"}});

  const OrderSummary smith = find("SMITH");
  ASSERT_FALSE(smith.report_address.empty());
  cycle_->PrintAgain(smith);
  ASSERT_EQ(printer_.Jobs().size(), 1u);
  OrderSummary after = find("SMITH");
  EXPECT_EQ(after.state, "printed");
  EXPECT_EQ(after.steps.back().step, journal_step::kPrinted);
  EXPECT_EQ(after.steps.back().detail, "LaserJet");
  EXPECT_EQ(after.steps.back().number, 23);
  // The new printed step keeps the page address it was printed from.
  EXPECT_EQ(after.steps.back().address, smith.report_address);

  // One job at a time: Print Again while a page prints is told to wait.
  printer_.during_job = [&] {
    host_.ExpectMsgBox(kVbOk, "A report is being printed now.");
    cycle_->PrintAgain(find("Mary Jones"));
  };
  cycle_->PrintAgain(find("Mary Jones"));
  ASSERT_EQ(printer_.Jobs().size(), 2u);
  EXPECT_THAT(printer_.Jobs()[1].title, HasSubstr("0.864"));
  // The page text arrives HTML-escaped, because the renderer returns the page's HTML as it is.
  EXPECT_THAT(printer_.Jobs()[1].pdf, HasSubstr("CREDIT REPORT OF MARY &lt;JONES&gt;"));
  after = find("Mary Jones");
  EXPECT_EQ(after.state, "printed");
  EXPECT_EQ(after.steps.back().number, 24);

  // Nothing to print: a box names the file, and the history keeps no step of it.
  const OrderSummary brown = find("Ann Brown");
  // The box gives the host path, then the Windows path in parentheses. With no job printed, the
  // order keeps only its written step.
  host_.ExpectMsgBox(kVbOk, brown.report_host_file + " (C:\\X12\\import\\7.200) is not there");
  cycle_->PrintAgain(brown);
  EXPECT_EQ(printer_.Jobs().size(), 2u);
  EXPECT_EQ(find("Ann Brown").steps.size(), 1u);
}

}  // namespace
}  // namespace tarnwick
