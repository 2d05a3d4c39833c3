// A Printer that keeps each job as a PDF file in a folder: for a workstation without a
// printer (the demo on a machine with no CUPS default, the browser tests).
#pragma once

#include <filesystem>
#include <mutex>

#include "output/printer.h"

namespace tarnwick {

class FolderPrinter : public Printer {
 public:
  explicit FolderPrinter(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Writes the job as "<number> <title>.pdf" (the title reduced to a file name) and reports
  // it printed once it is on the disk; `printer` names no folder and is not used.
  PrintOutcome PrintPdf(const std::string& printer, const std::string& title,
                        const std::string& pdf, std::chrono::milliseconds timeout,
                        std::stop_token stop) override;

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;  // controls print side by side: each job gets a number of its own
};

}  // namespace tarnwick
