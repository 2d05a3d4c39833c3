// The Printer port: a PDF goes to a printer and the job is followed until it has ended.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <utility>

namespace tarnwick {

// How a print job ended.
struct PrintOutcome {
  enum class Kind {
    kPrinted,   // the printing system reports the job completed
    kTimedOut,  // the job had not ended when the time-out passed (it stays queued)
    kStopped,   // the wait was called off
    kFailed,    // the job could not be queued, or was cancelled or aborted
  };
  PrintOutcome() = default;
  PrintOutcome(Kind outcome, std::string why, int job = 0, std::string printer_name = {})
      : kind(outcome), error(std::move(why)), job_id(job), printer(std::move(printer_name)) {}

  Kind kind = Kind::kFailed;
  std::string error;    // kFailed: what went wrong and what to do
  int job_id = 0;       // the printing system's number of the job, once it was queued
  std::string printer;  // the printer that took it, once known
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Queues `pdf` at `printer` ("" = the default printer) under `title` and waits until the
  // job has ended, `timeout` has passed, or `stop` is requested.
  virtual PrintOutcome PrintPdf(const std::string& printer, const std::string& title,
                                const std::string& pdf, std::chrono::milliseconds timeout,
                                std::stop_token stop) = 0;
};

}  // namespace tarnwick
