// A Printer for tests: records each job and ends it as the test says.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "output/printer.h"

namespace tarnwick::testing {

class RecordingPrinter : public Printer {
 public:
  struct Job {
    std::string printer;
    std::string title;
    std::string pdf;
    std::chrono::milliseconds timeout;
  };
  // How the next jobs end, in order; jobs beyond the list are printed.
  void EndJobsWith(std::vector<PrintOutcome> outcomes) {
    outcomes_.assign(outcomes.begin(), outcomes.end());
  }
  const std::vector<Job>& Jobs() const { return jobs_; }
  // "start TITLE" and "end TITLE" in the order they happened.
  const std::vector<std::string>& Events() const { return events_; }

  PrintOutcome PrintPdf(const std::string& printer, const std::string& title,
                        const std::string& pdf, std::chrono::milliseconds timeout,
                        std::stop_token) override {
    events_.push_back("start " + title);
    jobs_.push_back({printer, title, pdf, timeout});
    PrintOutcome outcome{PrintOutcome::Kind::kPrinted, ""};
    if (!outcomes_.empty()) {
      outcome = outcomes_.front();
      outcomes_.pop_front();
    }
    events_.push_back("end " + title);
    return outcome;
  }

 private:
  std::deque<PrintOutcome> outcomes_;
  std::vector<Job> jobs_;
  std::vector<std::string> events_;
};

}  // namespace tarnwick::testing
