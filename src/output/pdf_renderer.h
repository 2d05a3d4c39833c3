// Turning a report page of HTML into a PDF for the printer: headless Chromium prints the
// page to a file.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/process_start.h"

namespace tarnwick {

class PdfRenderer {
 public:
  virtual ~PdfRenderer() = default;
  // The PDF of an HTML page whose relative addresses resolve against `base_url`; nullopt
  // with `error` set (what went wrong, what to do) when it could not be made.
  virtual std::optional<std::string> HtmlToPdf(const std::string& html, const std::string& base_url,
                                               std::stop_token stop, std::string& error) = 0;
};

class ChromiumPdfRenderer : public PdfRenderer {
 public:
  // `chromium`: the browser's host path; "" finds "chromium" on the PATH.
  ChromiumPdfRenderer(ProgramStarter& programs, std::string chromium = "",
                      std::chrono::milliseconds limit = std::chrono::seconds(60));
  std::optional<std::string> HtmlToPdf(const std::string& html, const std::string& base_url,
                                       std::stop_token stop, std::string& error) override;

 private:
  ProgramStarter& programs_;
  std::string chromium_;
  std::chrono::milliseconds limit_;
};

}  // namespace tarnwick
