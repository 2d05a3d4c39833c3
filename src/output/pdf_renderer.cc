// HTML to PDF through headless Chromium, in a temporary folder of its own.
#include "output/pdf_renderer.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/page_server.h"
#include "support/html_text.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    fs::path candidate = fs::path(dir) / name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// A folder removed with everything in it when the rendering is over.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-pdf-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

ChromiumPdfRenderer::ChromiumPdfRenderer(ProgramStarter& programs, std::string chromium,
                                         std::chrono::milliseconds limit)
    : programs_(programs),
      chromium_(chromium.empty() ? FindOnPath("chromium") : std::move(chromium)),
      limit_(limit) {}

std::optional<std::string> ChromiumPdfRenderer::HtmlToPdf(const std::string& html,
                                                          const std::string& base_url,
                                                          std::stop_token stop,
                                                          std::string& error) {
  if (chromium_.empty()) {
    error =
        "chromium was not found to turn the report page into a PDF: install the chromium "
        "package";
    return std::nullopt;
  }
  TempFolder folder;
  if (folder.Path().empty()) {
    error = "no temporary folder could be made for the report page: check the space in " +
            fs::temp_directory_path().string();
    return std::nullopt;
  }
  // The page's relative addresses (styles, images) resolve against its own address. It is
  // served to chromium from a loopback address of its own rather than opened as a file: a
  // page from a file may show other local files (a provider's <iframe src=file:///…>), one
  // from http may not.
  OnePageServer page("<base href=\"" + EscapeHtml(base_url) + "\">" + html, "text/html");
  if (page.Url().empty()) {
    error =
        "no loopback port could be had to hand the report page to chromium: check that "
        "the loopback interface is up";
    return std::nullopt;
  }
  const fs::path pdf = folder.Path() / "page.pdf";
  std::string command =
      QuoteCommandArgument(chromium_) +
      " --headless --disable-gpu --no-pdf-header-footer --no-first-run" +
      // Only its fatal errors: a desktop session without a system bus would otherwise fill the
      // agent's console with some thirty D-Bus complaints per page.
      " --log-level=3" +
      " --user-data-dir=" + QuoteCommandArgument((folder.Path() / "profile").string()) + " " +
      QuoteCommandArgument("--print-to-pdf=" + pdf.string());
  // Chromium's sandbox refuses to run as root.
  if (::geteuid() == 0) command += " --no-sandbox";
  command += " " + QuoteCommandArgument(page.Url());

  ProgramRun run = programs_.StartAndWait(command, limit_, stop);
  if (run.outcome == ProgramRun::Outcome::kTimedOut ||
      run.outcome == ProgramRun::Outcome::kStopped) {
    ::kill(-run.pid, SIGKILL);  // chromium and its helpers: its process group
  }
  if (run.outcome != ProgramRun::Outcome::kExited || run.exit_code != 0) {
    error = run.outcome == ProgramRun::Outcome::kCannotStart
                ? run.error
                : "chromium could not turn the report page into a PDF: check that the chromium "
                  "package works (chromium --headless)";
    return std::nullopt;
  }
  std::ifstream in(pdf, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (bytes.str().empty()) {
    error = "chromium made no PDF of the report page: check that the chromium package works";
    return std::nullopt;
  }
  return bytes.str();
}

}  // namespace tarnwick
