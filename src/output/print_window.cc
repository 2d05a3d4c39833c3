// The print window's job: fetch, render, print, wait; failures become LastPrintError and a
// message box.
#include "output/print_window.h"

#include <vector>

#include "support/ascii_text.h"
#include "support/control_closing.h"
#include "support/control_error.h"
#include "ui/event_loop.h"
#include "ui/off_loop.h"

namespace tarnwick {
namespace {

// A PDF report: its address ends in "pdf" or names the PDF viewer page, or the server sent
// a PDF whatever the address.
bool IsPdf(const std::string& address, const HttpClientResponse& page) {
  const std::string lower = Lower(address);
  return lower.ends_with("pdf") || lower.find("viewpdf.asp") != std::string::npos ||
         Lower(page.content_type).find("application/pdf") != std::string::npos ||
         page.body.starts_with("%PDF");
}

}  // namespace

// What a job did, handed from the worker back to the window's thread.
struct frmPrint::JobResult {
  std::vector<std::string> log;
  std::string step;
  bool called_off = false;  // the control closed before the page was fetched
  long error_number = 0;
  std::string error;
  std::string source;
};

frmPrint::JobResult frmPrint::RunJob(const std::string& address, const std::string& printer,
                                     bool view_only, std::stop_token stop) {
  JobResult job;
  job.step = "Navigate.PrintPage:";
  HttpClientResponse page;
  try {
    page = ports_.transport.Fetch(address, "frmPrint");
  } catch (const ControlClosing&) {
    job.called_off = true;
    return job;
  } catch (const ControlError& error) {
    job.error_number = error.Number();
    job.error = error.Description();
    job.source = error.Source();
    return job;
  }
  if (page.status < 200 || page.status > 299) {
    job.error_number = kErrPrinter;
    job.error = "the report page answered with status " + std::to_string(page.status) +
                ": open the report from the provider's page and print it from there";
    job.source = "frmPrint";
    return job;
  }
  job.step = "DocumentLoaded.DocumentComplete:";
  job.log.push_back("Done loading " + DocumentName);
  if (view_only) return job;

  job.step = "PrintDoc.DocumentComplete:";
  std::string pdf;
  if (IsPdf(address, page)) {
    pdf = std::move(page.body);
  } else {
    job.step = "StartPrinting.PrintPage:";
    job.log.push_back("Start printing " + DocumentName);
    job.step = "Printing.PrintPage:";
    std::string error;
    std::optional<std::string> rendered =
        ports_.renderer.HtmlToPdf(page.body, address, stop, error);
    if (!rendered) {
      job.error_number = kErrPrinter;
      job.error = error;
      job.source = "frmPrint";
      return job;
    }
    pdf = std::move(*rendered);
  }
  const PrintOutcome outcome =
      ports_.printer.PrintPdf(printer, DocumentName.empty() ? address : DocumentName, pdf,
                              std::chrono::seconds(PrintTimeout), stop);
  switch (outcome.kind) {
    case PrintOutcome::Kind::kPrinted:
      job.log.push_back("Done printing " + DocumentName);
      break;
    case PrintOutcome::Kind::kTimedOut:
      job.log.push_back("Printing Timed out: " + DocumentName);
      break;
    case PrintOutcome::Kind::kStopped:
      break;
    case PrintOutcome::Kind::kFailed:
      job.error_number = kErrPrinter;
      job.error = outcome.error;
      job.source = "frmPrint";
      break;
  }
  return job;
}

void frmPrint::Log(const std::string& line) {
  if (LogEvents && ports_.log) ports_.log(line);
}

long frmPrint::Fail(long number, const std::string& description, const std::string& source) {
  LastPrintError = "Error " + std::to_string(number) + ": " + description + " in " + Step + source;
  ports_.host.MsgBox(LastPrintError, kVbOkOnly, "");
  return number;
}

void frmPrint::PrintURL(const std::string& address, const std::string& printer) {
  (void)printer;  // the page-setup printer prints, as the window was always called
  if (address.empty()) return;
  ViewOnly = false;
  Printing = true;
  PagePrint(address, "");
  Printing = false;
}

long frmPrint::PagePrint(const std::string& address, const std::string& printer) {
  (void)printer;
  Log("PagePrint method: " + address);
  Step = "Navigate.PrintPage:";
  if (address.empty()) return Fail(kErrInvalidProcedureCall, kNoAddressText, "frmPrint");
  Log("Called PagePrint method: " + address);

  // The printer of this job: a wanted printer is made the page-setup one for its time.
  if (!PrinterName.empty()) SetPrinter(PrinterName);
  const std::string target = ports_.store.GetPageSetupPrinter();

  // The job runs on a worker while the control's loop goes on; the loop quitting (the
  // control closing) calls the job off.
  const bool view_only = ViewOnly;
  JobResult result = RunOffLoop(
      ports_.loop, [&](std::stop_token stop) { return RunJob(address, target, view_only, stop); });
  // Nobody is left to read about a job the closing control called off.
  if ((ports_.loop != nullptr && ports_.loop->Quitting()) || result.called_off) return 0;

  for (const std::string& line : result.log) Log(line);
  if (!PrinterName.empty() && PrinterName != SavedPrinter) {
    Step = "ResetPrinter.PrintComplete:";
    SetPrinter(SavedPrinter);
  }
  Step = result.step;
  if (result.error_number != 0) return Fail(result.error_number, result.error, result.source);
  return 0;
}

void frmPrint::SetPrinter(const std::string& name) {
  Step = "LoadPrinterRegKey.SetPrinter:";
  const std::string current = ports_.store.GetPageSetupPrinter();
  if (SavedPrinter.empty()) SavedPrinter = current;
  if (current != name) {
    Step = "SetPrinterRegKey.SetPrinter:";
    ports_.store.SavePageSetupPrinter(name);
  }
}

}  // namespace tarnwick
