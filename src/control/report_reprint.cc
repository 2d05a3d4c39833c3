// Printing a report of the order history again, from the history window.
#include <optional>
#include <string>

#include "control/mailbox_cycle.h"
#include "support/ascii_text.h"
#include "ui/msg_box.h"

namespace tarnwick {
namespace {

constexpr const char* kPrintAgainTitle = "Print Again";

// The file a report file is printed from: an X12 report's print image ("0.864" beside
// "0.200") when there is one, else the file itself.
std::string PrintableFile(const HostFiles& files, const std::string& file) {
  if (file.size() > 4 && EqualNoCase(std::string_view(file).substr(file.size() - 4), ".200")) {
    const std::string image = file.substr(0, file.size() - 4) + ".864";
    if (files.IsFile(image)) return image;
  }
  return file;
}

}  // namespace

void MailboxCycle::PrintAgain(const OrderSummary& order) {
  JournalRow step;
  frmPrint& window = PrintWindow();
  // The History window can be opened while a download waits for its page to print: one
  // job at a time.
  if (window.Printing) {
    ports_.host.MsgBox("A report is being printed now. Press Print Again once it has printed.",
                       kVbInformation, kPrintAgainTitle);
    return;
  }
  window.LastPrintError.clear();
  if (!order.report_address.empty()) {
    window.PrintURL(ReportPageAddress(ports_.session.identity, order.report_address), "");
    step = PrintStep(order.id, order.report_address, window);
  } else {
    // The file as this machine found it when the report was written; else as the LOS names it.
    std::string file = order.report_host_file;
    if (file.empty() || !ports_.files.IsFile(file)) file = order.report_file;
    if (file.empty()) return;
    const std::string shown =
        order.report_host_file.empty() ? order.report_file : order.report_host_file;
    const std::string printable = PrintableFile(ports_.files, file);
    std::optional<std::string> content =
        ports_.files.IsFile(printable) ? ports_.files.ReadFile(printable) : std::nullopt;
    if (!content) {
      ports_.host.MsgBox(
          "The report file " + shown +
              (shown == order.report_file || order.report_file.empty()
                   ? std::string()
                   : " (" + order.report_file + ")") +
              " is not there any more: it was moved or deleted, so it cannot be printed again. "
              "Open the report in the LOS, or ask the provider for it, and print it from there.",
          kVbExclamation, kPrintAgainTitle);
      return;
    }
    window.PrintDocument(printable, std::move(*content));
    step = PrintStep(order.id, "", window);
    step.file = order.report_file;
    step.host_file = order.report_host_file;
  }
  if (ports_.journal == nullptr) return;
  step.borrower = order.borrower;
  step.los = order.los;
  step.product = order.product;
  ports_.journal->Record(std::move(step));
  if (std::string trouble = ports_.journal->TakeTrouble(); !trouble.empty()) {
    try {
      Log(trouble);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace tarnwick
