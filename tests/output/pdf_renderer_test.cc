// Report pages rendered by chromium reach no local file: the page is served from a loopback
// address of its own, never opened as a file.
#include "output/pdf_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The text of a PDF, by pdftotext; nullopt when pdftotext is not installed.
std::optional<std::string> PdfText(const fs::path& pdf) {
  // The shell check returns nonzero when pdftotext is not on PATH, so the test is skipped rather
  // than failed.
  if (system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
  // The path is single-quoted for the shell, and "-" sends the text to standard output.
  const std::string command = "pdftotext '" + pdf.string() + "' -";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  std::array<char, 4096> chunk;
  // Reads the pipe in 4096-byte chunks until fread returns 0.
  for (size_t got; (got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
    text.append(chunk.data(), got);
  pclose(pipe);
  return text;
}

class PdfRendererTest : public testing::SandboxTest {};

TEST_F(PdfRendererTest, AReportPagePrintsNoLocalFile) {
  const fs::path secret = sandbox_.Write("secret.html", "<p>LOCALSECRET4711</p>");
  sandbox_.Write("secret.txt", "LOCALSECRET4712");
  PosixProgramStarter programs{sandbox_.Files(), sandbox_.Reaper()};
  ChromiumPdfRenderer renderer(programs);
  std::string error;
  const std::string html =
      "<p>REPORTTEXT</p>"
      "<iframe src=\"file://" +
      secret.string() +
      "\" width=600 height=100></iframe>"
      "<iframe src=\"file://" +
      (sandbox_.Root() / "secret.txt").string() +
      "\" width=600 height=100></iframe>"
      "<object data=\"file://" +
      secret.string() + "\" width=600 height=100></object>";
  std::optional<std::string> pdf =
      renderer.HtmlToPdf(html, "http://127.0.0.1:9/Report.asp", {}, error);
  // A missing chromium is detected only by the wording of the error, and then the test is skipped.
  if (!pdf && error.find("install the chromium package") != std::string::npos) {
    GTEST_SKIP() << error;
  }
  ASSERT_TRUE(pdf) << error;
  const fs::path file = sandbox_.Write("report.pdf", *pdf);
  const std::optional<std::string> text = PdfText(file);
  if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the PDF";
  EXPECT_THAT(*text, HasSubstr("REPORTTEXT"));
  // Both local files hold text starting with LOCALSECRET, so one check covers both of them.
  EXPECT_THAT(*text, Not(HasSubstr("LOCALSECRET")));
}

}  // namespace
}  // namespace tarnwick
