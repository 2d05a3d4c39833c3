// frmPrint, the hidden print window: it fetches a report page, prints a PDF as it is, the
// PDF an HTML viewer page embeds, or else the HTML page rendered into a PDF, and waits for the
// job's end (the after-print event) or its time-out. The caller's loop keeps running meanwhile; a
// second page starts only after the first job has ended.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "output/pdf_renderer.h"
#include "output/printer.h"
#include "server/transport.h"
#include "settings/settings_store.h"
#include "ui/event_loop.h"
#include "ui/host.h"

namespace tarnwick {

inline constexpr const char* kNoAddressText = "No URL or File name to navigate to";
// Seconds allowed from the loaded page to the end of printing.
inline constexpr int kPrintTimeoutSeconds = 45;
// The run time's "Printer error", the number of failures of the print job itself.
inline constexpr long kErrPrinter = 482;

// What the print window works through.
struct PrintPorts {
  Host& host;                  // failure message boxes
  ServerTransport& transport;  // the control's: refuses once the control is closing
  PdfRenderer& renderer;
  Printer& printer;
  SettingsStore& store;                         // the page-setup printer
  std::function<void(const std::string&)> log;  // progress lines, for the activity log
  // The control's loop, which goes on while a job runs; none: the job runs on the caller's
  // thread.
  EventLoop* loop = nullptr;
};

class frmPrint {
 public:
  explicit frmPrint(PrintPorts ports) : ports_(std::move(ports)) {}

  // Prints the page at `address` (nothing when it is "") and returns when its job has ended,
  // timed out or failed. `printer` is not used: the page-setup printer prints.
  void PrintURL(const std::string& address, const std::string& printer);
  // Loads the page and, unless ViewOnly, prints it; the run-time error number, 0 on success.
  long PagePrint(const std::string& address, const std::string& printer);
  // Prints a report kept on this machine: `content` as it lies in the file `title` names (a
  // PDF as it is, any other text as it reads, line by line). Returns as PagePrint does.
  long PrintDocument(const std::string& title, std::string content);
  // Makes `name` the page-setup printer, remembering the one it replaces in SavedPrinter.
  void SetPrinter(const std::string& name);

  bool LogEvents = true;
  std::string DocumentName;
  std::string PrinterName;  // the printer wanted for the next job; "" = the page-setup one
  std::string SavedPrinter;
  std::string Step;
  bool ViewOnly = false;
  bool Printing = false;
  int PrintTimeout = kPrintTimeoutSeconds;
  std::string LastPrintError;
  // How the last job of PrintURL or PagePrint went, for the order history.
  struct JobRecord {
    bool printed = false;    // the printing system reports it completed
    bool timed_out = false;  // it had not ended at the time-out (it stays queued)
    int job_id = 0;
    std::string printer;
  };
  JobRecord LastJob;

 private:
  struct JobResult;
  JobResult RunJob(const std::string& address, const std::string& printer, bool view_only,
                   std::stop_token stop);
  // The rest of a job once its page is at hand: the PDF made and printed.
  void PrintPage(const std::string& address, std::string body, const std::string& printer,
                 std::stop_token stop, JobResult& job);
  // Runs `job` off the control's loop and reports how it went.
  long RunAndReport(const std::function<JobResult(std::stop_token)>& job);
  // Looks for the PDF an HTML page embeds and fetches it into `pdf` (left empty when the
  // page embeds none); false with `job` saying why when the fetch failed or was called off.
  bool EmbeddedPdf(const std::string& address, const std::string& html, std::string& pdf,
                   JobResult& job);
  void Log(const std::string& line);
  long Fail(long number, const std::string& description, const std::string& source);

  PrintPorts ports_;
};

}  // namespace tarnwick
