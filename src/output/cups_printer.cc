// Printing through libcups.
#include "output/cups_printer.h"

#include <cups/cups.h>

#include <condition_variable>
#include <mutex>

namespace tarnwick {

std::string CupsDefaultPrinter() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return "";
  std::string name = dest->name != nullptr ? dest->name : "";
  cupsFreeDests(1, dest);
  return name;
}

namespace {

PrintOutcome Failed(std::string error) {
  return {PrintOutcome::Kind::kFailed, std::move(error)};
}

std::string LastCupsError() {
  const char* text = cupsLastErrorString();
  return text != nullptr ? text : "unknown error";
}

// The state of job `id` at `printer`; IPP_JSTATE_PENDING when it cannot be read yet.
ipp_jstate_t JobState(const char* printer, int id) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  for (int i = 0; i < count; ++i) {
    if (jobs[i].id == id) state = jobs[i].state;
  }
  cupsFreeJobs(count, jobs);
  return state;
}

// Why `printer` takes no jobs now (stopped, by its own fault or by hand), or "" while it
// takes them.
std::string PrinterStopped(const std::string& printer) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (dest == nullptr) return "";
  std::string why;
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  if (state != nullptr && std::string(state) == std::to_string(IPP_PSTATE_STOPPED)) {
    const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    why = message != nullptr && *message != '\0' ? message
          : reasons != nullptr                   ? reasons
                                                 : "stopped";
  }
  cupsFreeDests(1, dest);
  return why;
}

}  // namespace

PrintOutcome CupsPrinter::PrintPdf(const std::string& printer, const std::string& title,
                                   const std::string& pdf, std::chrono::milliseconds timeout,
                                   std::stop_token stop) {
  // "" is the default printer of the workstation.
  cups_dest_t* dest =
      cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.empty() ? nullptr : printer.c_str(), nullptr);
  if (dest == nullptr) {
    return Failed(printer.empty()
                      ? "no default printer is set up at CUPS (" + LastCupsError() +
                            "): set one with lpadmin -d or in the CUPS pages"
                      : "the printer " + printer + " is not known to CUPS (" + LastCupsError() +
                            "): choose a printer that lpstat -p lists");
  }
  const std::string name = dest->name;
  cupsFreeDests(1, dest);

  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), title.c_str(), 0, nullptr);
  if (id == 0) {
    return Failed("CUPS refused the print job for " + name + " (" + LastCupsError() +
                  "): check that the printer accepts jobs");
  }
  bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), id, title.c_str(), CUPS_FORMAT_PDF,
                                1) == HTTP_STATUS_CONTINUE;
  sent = sent &&
         cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str());
  if (!sent || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), id, 0);
    return Failed("the report could not be sent to the printer " + name + " (" + LastCupsError() +
                  "): check that CUPS is running");
  }

  // The job's end is the after-print event: ask for its state until it ends, the time-out
  // passes, or the wait is called off; the waits between asks end early on a stop.
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const ipp_jstate_t state = JobState(name.c_str(), id);
    if (state == IPP_JSTATE_COMPLETED) return {PrintOutcome::Kind::kPrinted, "", id, name};
    if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED ||
        state == IPP_JSTATE_STOPPED) {
      return Failed("the print job on " + name + " was " +
                    (state == IPP_JSTATE_CANCELED  ? "cancelled"
                     : state == IPP_JSTATE_ABORTED ? "aborted"
                                                   : "stopped") +
                    ": check the printer and print the report again from its page");
    }
    // A printer that stopped (on this job or before it) prints nothing until someone
    // restarts it: the job stays queued, and the person is told now, not at the time-out.
    if (const std::string stopped = PrinterStopped(name); !stopped.empty()) {
      return Failed("the printer " + name + " has stopped (" + stopped +
                    "): the report waits in its queue; check the printer and restart it with "
                    "cupsenable " +
                    name);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return {PrintOutcome::Kind::kTimedOut, "", id, name};
    woken.wait_until(lock, stop, std::min(deadline, now + poll_), [] { return false; });
    if (stop.stop_requested()) return {PrintOutcome::Kind::kStopped, ""};
  }
}

}  // namespace tarnwick
