// The Printer on CUPS: the job is sent with libcups and its state is polled until the
// scheduler reports it completed, cancelled, aborted or stopped, or the printer stops; only
// a completed job is printed.
#pragma once

#include "output/printer.h"

namespace tarnwick {

// The name of the CUPS default printer; "" when CUPS has none (or no scheduler answers).
std::string CupsDefaultPrinter();

class CupsPrinter : public Printer {
 public:
  // How often the job's state is asked for.
  explicit CupsPrinter(std::chrono::milliseconds poll = std::chrono::milliseconds(250))
      : poll_(poll) {}
  PrintOutcome PrintPdf(const std::string& printer, const std::string& title,
                        const std::string& pdf, std::chrono::milliseconds timeout,
                        std::stop_token stop) override;

 private:
  std::chrono::milliseconds poll_;
};

}  // namespace tarnwick
