// The print window's job: fetch, render, print, wait; failures become LastPrintError and a
// message box.
#include "output/print_window.h"

#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "output/report_body.h"
#include "platform/url_reference.h"
#include "support/ascii_text.h"
#include "support/control_closing.h"
#include "support/control_error.h"
#include "support/html_text.h"
#include "support/windows_1252.h"
#include "ui/event_loop.h"
#include "ui/off_loop.h"

namespace tarnwick {
namespace {

bool Succeeded(const HttpClientResponse& page) {
  return page.status >= 200 && page.status <= 299;
}

// The text of an HTML page's title element, its blanks folded and the common character
// references read; "" when it has none.
std::string PageTitle(std::string_view html) {
  std::string lower(html.substr(0, 64 * 1024));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t open = lower.find("<title");
  if (open == std::string::npos) return "";
  const size_t start = lower.find('>', open);
  const size_t end = lower.find("</title", start == std::string::npos ? open : start);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string raw(html.substr(start + 1, end - start - 1));
  const std::pair<std::string_view, std::string_view> references[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : references) {
    for (size_t at = raw.find(reference); at != std::string::npos;
         at = raw.find(reference, at + character.size())) {
      raw.replace(at, reference.size(), character);
    }
  }
  std::string title;
  for (char c : raw) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank && (title.empty() || title.back() == ' ')) continue;
    title += blank ? ' ' : c;
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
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
  JobRecord record;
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
  if (!Succeeded(page)) {
    job.error_number = kErrPrinter;
    job.error = "the report page answered with status " + std::to_string(page.status) +
                ": open the report from the provider's page and print it from there";
    job.source = "frmPrint";
    return job;
  }
  job.step = "DocumentLoaded.DocumentComplete:";
  job.log.push_back("Done loading " + DocumentName);
  if (view_only) return job;
  PrintPage(address, std::move(page.body), printer, stop, job);
  return job;
}

void frmPrint::PrintPage(const std::string& address, std::string body, const std::string& printer,
                         std::stop_token stop, JobResult& job) {
  job.step = "PrintDoc.DocumentComplete:";
  // The job is named as a browser names it: by the page's title, else its address.
  std::string title = DocumentName;
  if (title.empty() && !IsPdfDocument(body)) title = PageTitle(body);
  if (title.empty()) title = address;
  std::string pdf;
  if (IsPdfDocument(body)) {
    pdf = std::move(body);
  } else if (!EmbeddedPdf(address, body, pdf, job)) {
    return;
  }
  if (pdf.empty()) {
    job.step = "StartPrinting.PrintPage:";
    job.log.push_back("Start printing " + DocumentName);
    job.step = "Printing.PrintPage:";
    std::string error;
    std::optional<std::string> rendered = ports_.renderer.HtmlToPdf(body, address, stop, error);
    if (!rendered) {
      job.error_number = kErrPrinter;
      job.error = error;
      job.source = "frmPrint";
      return;
    }
    pdf = std::move(*rendered);
  }
  const PrintOutcome outcome =
      ports_.printer.PrintPdf(printer, title, pdf, std::chrono::seconds(PrintTimeout), stop);
  job.record = {outcome.kind == PrintOutcome::Kind::kPrinted,
                outcome.kind == PrintOutcome::Kind::kTimedOut, outcome.job_id,
                outcome.printer.empty() ? printer : outcome.printer};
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
}

bool frmPrint::EmbeddedPdf(const std::string& address, const std::string& html, std::string& pdf,
                           JobResult& job) {
  // A viewer page hands its PDF to a plug-in: that PDF is the report to print. Documents it
  // embeds that are no PDF (a banner, a frame of HTML) leave the page to be printed as shown.
  for (const std::string& reference : EmbeddedDocuments(html)) {
    const std::optional<std::string> embedded = ResolveWebReference(address, reference);
    if (!embedded) continue;
    HttpClientResponse document;
    try {
      document = ports_.transport.Fetch(*embedded, "frmPrint");
    } catch (const ControlClosing&) {
      job.called_off = true;
      return false;
    } catch (const ControlError& error) {
      job.error_number = error.Number();
      job.error = "the report's document " + *embedded + " could not be fetched (" +
                  error.Description() +
                  "): open the report from the provider's page and print "
                  "it from there";
      job.source = "frmPrint";
      return false;
    }
    if (Succeeded(document) && IsPdfDocument(document.body)) {
      pdf = std::move(document.body);
      return true;
    }
  }
  return true;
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
  LastJob = {};
  Log("PagePrint method: " + address);
  Step = "Navigate.PrintPage:";
  if (address.empty()) return Fail(kErrInvalidProcedureCall, kNoAddressText, "frmPrint");
  Log("Called PagePrint method: " + address);

  // The printer of this job: a wanted printer is made the page-setup one for its time.
  if (!PrinterName.empty()) SetPrinter(PrinterName);
  const std::string target = ports_.store.GetPageSetupPrinter();

  const bool view_only = ViewOnly;
  return RunAndReport(
      [&](std::stop_token stop) { return RunJob(address, target, view_only, stop); });
}

long frmPrint::PrintDocument(const std::string& title, std::string content) {
  LastJob = {};
  Log("PrintDocument: " + title);
  Step = "PrintDoc.DocumentComplete:";
  if (!PrinterName.empty()) SetPrinter(PrinterName);
  const std::string target = ports_.store.GetPageSetupPrinter();
  const std::string saved_name = DocumentName;
  DocumentName = title;
  if (!IsPdfDocument(content)) {
    // A report's text, as the LOS was given it, in lines and columns as it reads.
    content = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
              "</title><style>pre{font:10pt monospace;white-space:pre-wrap}</style></head>"
              "<body><pre>" +
              EscapeHtml(Windows1252ToUtf8(content)) + "</pre></body></html>";
  }
  Printing = true;
  const long result = RunAndReport([&](std::stop_token stop) {
    JobResult job;
    PrintPage("", std::move(content), target, stop, job);
    return job;
  });
  Printing = false;
  DocumentName = saved_name;
  return result;
}

long frmPrint::RunAndReport(const std::function<JobResult(std::stop_token)>& run) {
  // The job runs on a worker while the control's loop goes on; the loop quitting (the
  // control closing) calls the job off.
  JobResult result = RunOffLoop(ports_.loop, run);
  // Nobody is left to read about a job the closing control called off.
  if ((ports_.loop != nullptr && ports_.loop->Quitting()) || result.called_off) return 0;

  LastJob = result.record;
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
