// The mailbox download of the scan cycle: asks the server for the finished reports, keeps
// the answer in the report spool, hands each report to the LOS, prints or opens the report
// pages the answer lists, shows the server's error and closes the browser window once
// nothing more is expected. One shape for both kinds of LOS; Point and X12 differ only in
// the LOS id, the per-report step and what they log.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control/report_road.h"
#include "control/report_spool.h"
#include "control/share_giving_host.h"
#include "los/link_programs.h"
#include "los/point_report_import.h"
#include "output/pdf_renderer.h"
#include "output/print_window.h"
#include "output/printer.h"
#include "platform/process_start.h"
#include "server/mailbox_answer.h"
#include "support/control_error.h"
#include "support/step_trail.h"

namespace tarnwick {

// Texts of the download.
inline constexpr const char* kInvalidMailboxText = "Error: Invalid XML from Server";
inline constexpr const char* kReportFoundText = "Report found in Mailbox";
inline constexpr const char* kPrintingReportText = "Printing Downloaded File";
inline constexpr const char* kViewingReportText = "Viewing Downloaded File";
inline constexpr const char* kServerErrorText = "Credit Card Validation Error!";
inline constexpr const char* kClosingText = "Closing...";
// The procedure name every failure of the download is reported under.
inline constexpr const char* kMailboxProcedure = "CheckMailox";

// What the report road needs beyond the control's own services.
struct ReportServices {
  ProgramStarter& programs;  // Point's import.exe, the LOS's programs, chromium
  PdfRenderer& renderer;     // report pages to PDF
  Printer& printer;          // PDFs to paper
};

// Readies one report for Point (the Point download hands its reports on in runs): the import
// file to write, and import.exe to start once the file is on the disk. `ports.host` must
// outlive the start. `started` hears what became of the import once it was started.
ReadiedReport ReadyPointReport(const std::string& data, const PointImportState& state,
                               const PointImportPorts& ports,
                               std::function<void(const PointImportResult&)> started = {});

// The X12 LOS's own steps: writing one report's files and running the postlink program
// after the last report. `steps` is the caller's trail, for its error report. A report's
// step gives the report file's path; the postlink step says how its program went.
struct X12MailboxSteps {
  std::function<std::string(const MailboxImport& report, StepTrail& steps)> save_report;
  std::function<LinkProgramRun(StepTrail& steps)> run_postlink;
};

// The history's step of a report page the print window was asked to print: printed (the
// printer and the job), or failed (why).
JournalRow PrintStep(const std::string& order, const std::string& link, const frmPrint& window);

class MailboxCycle {
 public:
  MailboxCycle(ReportRoadPorts ports, ReportServices services);
  ~MailboxCycle();

  // The download a scan tick asks for: the Point one when the LOS setting is "point36",
  // else the X12 one once its LOS steps are given (until then an X12 LOS downloads nothing,
  // so no report leaves the server before it can be written).
  void CheckMailbox();
  void SetX12Steps(X12MailboxSteps steps) { x12_steps_ = std::move(steps); }

  // The download for a Point user (LOS "point36").
  void CheckPointMailbox();
  // The download for an X12 LOS, with that LOS's report and postlink steps.
  void CheckX12Mailbox(const X12MailboxSteps& x12_steps);

  // The print window, made on first use and kept.
  frmPrint& PrintWindow();

  // Prints an order of the history again through the print window (report_reprint.cc): its
  // report page when the provider gave one, else its report file (an X12 report's print
  // image when one lies beside it). The step is written to the history like any print's. A
  // report file that is gone is said in a box that names it, and nothing is printed.
  void PrintAgain(const OrderSummary& order);

 private:
  struct Variant;
  void Check(const Variant& variant);
  // Spools the answer and hands its reports on; the spool's failure, when it could not keep
  // the answer (the reports then went on from memory).
  std::optional<ControlError> HandOnReports(const Variant& variant, MailboxAnswer& answer,
                                            StepTrail& steps);
  // Hands on the reports of an entry left in the spool.
  void HandOnLeftover(const Variant& variant, ReportSpool& spool, SpoolEntry& entry,
                      StepTrail& steps);
  // The spool of the control's user and LOS.
  ReportSpool Spool();
  // The share of the workstation's answer budget a kept answer is read and handed on in
  // (none for a small one). A page gone while it waits raises ControlClosing.
  AnswerGate::Share LeftoverShare(const SpoolEntry& entry);
  void ShowLinks(const Variant& variant, const MailboxAnswer& answer, StepTrail& steps);
  void AutoClose();
  void Log(const std::string& line);
  // The order history: the order a report answers (remembered for the report pages of the
  // download), and a step of it written.
  std::string TieReport(const std::string& los_key, const std::string& borrower);
  void Record(JournalRow row);
  // The end of each of Point's imports that ended since the last look, with its exit status.
  void RecordEndedImports();
  // A download that did not reach the provider: the first is reported in a box, the ones
  // after it only on the error line, with the time of the next try, until one gets through.
  void ReportFailure(const ControlError& failure, const std::string& step);
  // The desktop's notice of reports handed to the LOS (`count` of them; 0: those an earlier
  // download left), or of a report that could not be handed on.
  void NoticeHandedOn(size_t count);
  void NoticeNotHandedOn(const ControlError& failure);
  void ShowNextTry(const ControlError& failure);
  // The error line as the line that says what the control waits for, and taking back only
  // what it said itself.
  void Say(const std::string& text, bool alarm = false);
  void Unsay();
  // While orders wait for their reports: which, and how often the mailbox is looked at.
  void ShowWaiting();
  // Why the control closes its page: the reports still to come, or nothing to do.
  void SayWhyClosing();

  ReportRoadPorts ports_;
  ReportServices services_;
  std::unique_ptr<frmPrint> print_window_;
  std::optional<X12MailboxSteps> x12_steps_;
  // The provider could not be reached, and the person was told so in a box.
  bool provider_down_ = false;
  // What Say put on the error line; whether a report was handed on in this control's life.
  std::string said_;
  bool reports_came_ = false;
  // The answer whose reports are being handed on: its share, if it holds one, and its bytes.
  HeldAnswer held_answer_;
  // The spool entry whose reports are being handed on; the orders the download's reports
  // answered, in order; those an X12 LOS's postlink program has still to import.
  std::string entry_name_;
  std::vector<std::string> answered_;
  std::vector<std::string> awaiting_import_;
  // Point's imports started and not yet seen to end: the history's step of each start, and
  // its process. Point's import is not waited for; its end is recorded at the next check.
  struct RunningImport {
    JournalRow started;
    int pid = 0;
  };
  std::vector<RunningImport> running_imports_;
};

}  // namespace tarnwick
