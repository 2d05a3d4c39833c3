// The print window: report pages fetched, HTML rendered, PDFs passed as they are, jobs one
// after the other, time-outs and failures with their texts and log lines; one page through
// real CUPS and one through real chromium when they can run here.
#include "output/print_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "output/cups_printer.h"
#include "output/folder_printer.h"
#include "output/recording_printer.h"
#include "support/control_error.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Report pages by address; any other address fails as a refused connection.
class PageClient : public HttpClient {
 public:
  // Responses keyed by the exact address requested, query string included; an address with no
  // entry throws instead of answering.
  std::map<std::string, HttpClientResponse> pages;
  // Every address asked for, in order, including those that then fail. Tests use it to prove that
  // nothing was fetched.
  std::vector<std::string> fetched;
  HttpClientResponse Send(const HttpClientRequest& request) override {
    fetched.push_back(request.url);
    auto page = pages.find(request.url);
    if (page == pages.end()) {
      // The failure tests expect this text inside the window's error message, after the error's
      // number.
      throw ControlError(kErrHttpCannotConnect, "connection refused by 127.0.0.1:9", "frmPrint");
    }
    return page->second;
  }
};

// Renders a page as a fake PDF that names it, or fails when told to.
class FakeRenderer : public PdfRenderer {
 public:
  // When set, every render fails with the error text below and no PDF.
  bool fail = false;
  std::optional<std::string> HtmlToPdf(const std::string& html, const std::string& base_url,
                                       std::stop_token, std::string& error) override {
    if (fail) {
      error = "chromium could not turn the report page into a PDF";
      return std::nullopt;
    }
    // The fake PDF carries both the HTML and the base address. For example, "<p>Report 1</p>" at
    // kHtmlPage yields "%PDF rendered <p>Report 1</p> at " followed by kHtmlPage, which lets a
    // test tell which page was rendered and against which address.
    return "%PDF rendered " + html + " at " + base_url;
  }
};

class PrintWindowTest : public testing::SandboxTest {
 protected:
  // Builds a fresh window on every call, wired to the fixture's host, transport, renderer,
  // recording printer and settings store, with each log line appended to log_. The failure test
  // replaces host_ before calling this, so each case's window is built on that case's host.
  frmPrint Window() {
    return frmPrint(PrintPorts{*host_, transport_, renderer_, printer_, store_,
                               [this](const std::string& line) { log_.push_back(line); }});
  }

  std::unique_ptr<TestHost> host_ = std::make_unique<TestHost>();
  PageClient http_;
  // Declared after http_ because members are built in declaration order, so http_ already exists
  // when the transport is given it.
  ServerTransport transport_{http_};
  FakeRenderer renderer_;
  testing::RecordingPrinter printer_;
  // sandbox_ belongs to the SandboxTest base, which is built before any member here, so the
  // settings file's folder is ready.
  SettingsStore store_{OpenSettingsBackend(sandbox_.Root() / "settings.db")};
  std::vector<std::string> log_;
};

constexpr const char* kHtmlPage = "http://127.0.0.1:8480/Report.asp?ID=1&PID=P&SID=S&UID=U";
// The address ends in "pdf", but the window goes by the body it receives, not by the address.
constexpr const char* kPdfPage = "http://127.0.0.1:8480/Report.asp?ID=2&Type=pdf";

TEST_F(PrintWindowTest, HtmlIsRenderedPdfPassesAsItIsAndJobsRunOneAfterTheOther) {
  http_.pages[kHtmlPage] = {200, "text/html", "<p>Report 1</p>", nullptr};
  // Sent as octet-stream, yet the body is a PDF, so it is printed unchanged rather than rendered.
  http_.pages[kPdfPage] = {200, "application/octet-stream", "%PDF-1.4 report two", nullptr};
  // The page setup printer receives the job when the window names no printer of its own.
  store_.SavePageSetupPrinter("office");
  frmPrint window = Window();
  window.PrintURL(kHtmlPage, "ignored");
  window.PrintURL(kPdfPage, "");
  ASSERT_EQ(printer_.Jobs().size(), 2u);
  EXPECT_EQ(printer_.Jobs()[0].pdf, std::string("%PDF rendered <p>Report 1</p> at ") + kHtmlPage);
  EXPECT_EQ(printer_.Jobs()[1].pdf, "%PDF-1.4 report two");
  EXPECT_EQ(printer_.Jobs()[0].printer, "office");
  // The window gives each job a 45-second limit.
  EXPECT_EQ(printer_.Jobs()[0].timeout, std::chrono::seconds(45));
  // Each job's end comes before the next job's start, so the two jobs never overlap.
  EXPECT_THAT(printer_.Events(),
              ElementsAre(std::string("start ") + kHtmlPage, std::string("end ") + kHtmlPage,
                          std::string("start ") + kPdfPage, std::string("end ") + kPdfPage));
  EXPECT_FALSE(window.Printing);
  EXPECT_THAT(host_->MessageBoxes(), IsEmpty());
  // Only the rendered page logs "Start printing ". The PDF job goes straight from "Done loading "
  // to "Done printing ".
  EXPECT_THAT(log_, ElementsAre(std::string("PagePrint method: ") + kHtmlPage,
                                std::string("Called PagePrint method: ") + kHtmlPage,
                                "Done loading ", "Start printing ", "Done printing ",
                                std::string("PagePrint method: ") + kPdfPage,
                                std::string("Called PagePrint method: ") + kPdfPage,
                                "Done loading ", "Done printing "));
}

// What is printed is decided by what the server sent, not by the address: a viewer page at
// an address ending in "pdf" is HTML, and the PDF it embeds is the report.
TEST_F(PrintWindowTest, AReportFilePrintsAsItIsOrAsItsTextReadsNamedByTheFile) {
  store_.SavePageSetupPrinter("office");
  frmPrint window = Window();
  // A file whose text is a PDF is printed as it is and returns 0, with the file's path as the
  // job's title.
  EXPECT_EQ(window.PrintDocument("/srv/c/X12/0.864", "%PDF-1.4 kept"), 0);
  // Windows-1252 text, with what would read as markup.
  EXPECT_EQ(window.PrintDocument("/srv/c/X12/1.864", "JOS\xC9 <SMITH> & CO\r\nLINE 2"), 0);
  ASSERT_EQ(printer_.Jobs().size(), 2u);
  EXPECT_EQ(printer_.Jobs()[0].pdf, "%PDF-1.4 kept");
  EXPECT_EQ(printer_.Jobs()[0].title, "/srv/c/X12/0.864");
  EXPECT_EQ(printer_.Jobs()[0].printer, "office");
  // The Windows-1252 byte \xC9 becomes the UTF-8 pair \xC3\x89. <, > and & are escaped so they
  // print as text, the CRLF is kept, and the whole is wrapped in <pre> before rendering.
  EXPECT_THAT(printer_.Jobs()[1].pdf,
              HasSubstr("<pre>JOS\xC3\x89 &lt;SMITH&gt; &amp; CO\r\nLINE 2</pre>"));
  EXPECT_EQ(printer_.Jobs()[1].title, "/srv/c/X12/1.864");
  EXPECT_TRUE(window.LastJob.printed);
  EXPECT_FALSE(window.Printing);
  // PrintDocument prints the text it is handed and fetches nothing.
  EXPECT_THAT(http_.fetched, IsEmpty());

  renderer_.fail = true;
  host_->ExpectMsgBox(kVbOk, "chromium could not turn");
  // A render failure returns kErrPrinter, shows its text in a message box, keeps it in
  // LastPrintError, and sends no job to the printer.
  EXPECT_EQ(window.PrintDocument("/srv/c/X12/2.864", "TEXT"), kErrPrinter);
  EXPECT_FALSE(window.LastJob.printed);
  EXPECT_THAT(window.LastPrintError, HasSubstr("chromium could not turn"));
  EXPECT_EQ(printer_.Jobs().size(), 2u);
}

TEST_F(PrintWindowTest, ThePageBodyDecidesAndAViewerPagePrintsItsEmbeddedPdf) {
  const std::string viewer = "http://127.0.0.1:8480/Tarnwick/ViewPDF.asp?ID=3&Type=pdf";
  const std::string pdf = "%PDF-1.4 report three";
  http_.pages["http://127.0.0.1:8480/Tarnwick/Reports/3.pdf?PID=P&SID=S"] = {200, "", pdf, nullptr};
  http_.pages["http://127.0.0.1:8480/Tarnwick/banner.asp"] = {200, "text/html", "<p>ad</p>",
                                                              nullptr};
  http_.pages["http://127.0.0.1:8480/gone.pdf"] = {404, "text/html", "Not Found", nullptr};
  // Each case serves its page at its address and names what should reach the printer. In the first
  // case, src "Reports/3.pdf?PID=P&amp;SID=S" is resolved against the viewer's folder /Tarnwick/
  // and &amp; is decoded, giving the registered .../Tarnwick/Reports/3.pdf?PID=P&SID=S. The cases
  // show that a viewer page falls back to being rendered when it holds no PDF, when its PDF
  // answers 404, or when its embed points at a file: address.
  struct Case {
    const char* what;
    std::string address;
    HttpClientResponse page;
    std::string printed;  // "rendered": the page itself, rendered
  } cases[] = {
      {"viewer page embeds the PDF, address relative with &amp;",
       viewer,
       {200, "application/pdf",
        "<html><body><embed type=\"application/pdf\" src=\"Reports/3.pdf?PID=P&amp;SID=S\">"
        "</body></html>",
        nullptr},
       pdf},
      {"object data, after an iframe that is no PDF",
       viewer,
       {200, "text/html",
        "<IFRAME SRC='banner.asp'></IFRAME><object data=/Tarnwick/Reports/3.pdf?PID=P&SID=S>",
        nullptr},
       pdf},
      {"PDF at an address that names no PDF",
       "http://127.0.0.1:8480/Report.asp?ID=4",
       {200, "text/html", "\r\n" + pdf, nullptr},
       "\r\n" + pdf},
      {"viewer page without a PDF in it",
       viewer,
       {200, "application/pdf", "<p>Report 5</p>", nullptr},
       "rendered"},
      {"embedded PDF the server no longer has",
       viewer,
       {200, "text/html", "<embed src=\"/gone.pdf\"><!-- <embed src=\"x.pdf\"> -->", nullptr},
       "rendered"},
      {"embedded address that is no web address",
       viewer,
       {200, "text/html", "<embed src=\"file:///etc/passwd\">", nullptr},
       "rendered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every viewer case reuses the same address, so this replaces the previous case's page.
    http_.pages[c.address] = c.page;
    // Replaces any outcomes left by an earlier case, so this case's one job ends as printed.
    printer_.EndJobsWith({{PrintOutcome::Kind::kPrinted, ""}});
    const size_t jobs = printer_.Jobs().size();
    frmPrint window = Window();
    window.PrintURL(c.address, "");
    EXPECT_THAT(host_->MessageBoxes(), IsEmpty());
    ASSERT_EQ(printer_.Jobs().size(), jobs + 1);
    // The "rendered" cases expect the fake renderer's output for the page's own body and address.
    const std::string expected =
        c.printed == "rendered" ? "%PDF rendered " + c.page.body + " at " + c.address : c.printed;
    EXPECT_EQ(printer_.Jobs().back().pdf, expected);
  }
  // A file: address inside the page is never asked of the HTTP client at all.
  EXPECT_THAT(http_.fetched, ::testing::Not(::testing::Contains("file:///etc/passwd")));
}

TEST_F(PrintWindowTest, FailuresAreReportedWithTheirStepAndTimeOutsLogged) {
  http_.pages[kHtmlPage] = {200, "text/html", "<p>x</p>", nullptr};
  http_.pages["http://h/missing.asp"] = {404, "text/html", "Not Found", nullptr};
  http_.pages["http://h/viewpdf.asp"] = {200, "text/html", "<embed src=\"r.pdf\">", nullptr};
  struct Case {
    const char* name;
    std::string address;
    bool render_fails;
    PrintOutcome outcome;
    // An empty error also makes the HasSubstr check on LastPrintError pass whatever it holds. A
    // time-out therefore shows no message box and is only logged.
    std::string error;  // "" when no message box
    std::string last_log;
  };
  const Case cases[] = {
      {"printer times out",
       kHtmlPage,
       false,
       {PrintOutcome::Kind::kTimedOut, ""},
       "",
       "Printing Timed out: "},
      {"printer fails",
       kHtmlPage,
       false,
       {PrintOutcome::Kind::kFailed, "CUPS refused it"},
       "Error 482: CUPS refused it in Printing.PrintPage:frmPrint",
       "Start printing "},
      {"rendering fails",
       kHtmlPage,
       true,
       {},
       "Error 482: chromium could not turn the report page into a PDF in "
       "Printing.PrintPage:frmPrint",
       "Start printing "},
      {"page not reachable",
       "http://h/none.asp",
       false,
       {},
       "Error -2146697212: connection refused by 127.0.0.1:9 in Navigate.PrintPage:frmPrint",
       "Called PagePrint method: http://h/none.asp"},
      {"embedded PDF cannot be fetched",
       "http://h/viewpdf.asp",
       false,
       {},
       "Error -2146697212: the report's document http://h/r.pdf could not be fetched "
       "(connection refused by 127.0.0.1:9): open the report from the provider's page and "
       "print it from there in PrintDoc.DocumentComplete:frmPrint",
       "Done loading "},
      {"page answers an error status",
       "http://h/missing.asp",
       false,
       {},
       "Error 482: the report page answered with status 404",
       "Called PagePrint method: "
       "http://h/missing.asp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh host and log for each case, so message boxes and log lines from earlier cases are not
    // counted.
    host_ = std::make_unique<TestHost>();
    log_.clear();
    renderer_.fail = c.render_fails;
    // Only cases that reach the printer use this outcome. The next case replaces any that is left
    // over.
    printer_.EndJobsWith({c.outcome});
    if (!c.error.empty()) host_->ExpectMsgBox(kVbOk, c.error);
    frmPrint window = Window();
    window.PrintURL(c.address, "");
    EXPECT_THAT(host_->Failures(), IsEmpty());
    EXPECT_THAT(host_->Unused(), IsEmpty());
    EXPECT_THAT(window.LastPrintError, HasSubstr(c.error));
    // The last log line shows how far the job got. An unreachable page stops after "Called
    // PagePrint method: ", and a failed embedded fetch stops after "Done loading ".
    EXPECT_EQ(log_.back(), c.last_log);
    // Printing is cleared on every failure path, so the next print is not shut out.
    EXPECT_FALSE(window.Printing);
  }
}

TEST_F(PrintWindowTest, AnEmptyAddressPrintsNothingAndPagePrintSaysWhy) {
  frmPrint window = Window();
  // PrintURL with an empty address fetches nothing at all.
  window.PrintURL("", "");
  EXPECT_THAT(http_.fetched, IsEmpty());
  host_->ExpectMsgBox(kVbOk, kNoAddressText);
  // PagePrint reports the empty address itself, as kErrInvalidProcedureCall, with a message box
  // and the text kept in LastPrintError.
  EXPECT_EQ(window.PagePrint("", ""), kErrInvalidProcedureCall);
  EXPECT_EQ(window.LastPrintError,
            std::string("Error 5: ") + kNoAddressText + " in Navigate.PrintPage:frmPrint");
}

TEST_F(PrintWindowTest, AControlThatStartedClosingFetchesAndPrintsNothing) {
  http_.pages[kHtmlPage] = {200, "text/html", "<p>Report 1</p>", nullptr};
  std::stop_source closing;
  // The transport stops once this token is requested. The first print happens before that, so it
  // fetches the page normally.
  transport_.StopWith(closing.get_token());
  frmPrint window = Window();
  window.PrintURL(kHtmlPage, "");
  ASSERT_EQ(http_.fetched.size(), 1u);

  closing.request_stop();
  log_.clear();
  // After the stop, PagePrint returns 0 with no fetch, no job, no message box and no error; only
  // the first two log lines are written.
  EXPECT_EQ(window.PagePrint(kHtmlPage, ""), 0);
  EXPECT_EQ(http_.fetched.size(), 1u);
  EXPECT_EQ(printer_.Jobs().size(), 1u);
  EXPECT_THAT(host_->MessageBoxes(), IsEmpty());
  EXPECT_EQ(window.LastPrintError, "");
  EXPECT_THAT(log_, ElementsAre(std::string("PagePrint method: ") + kHtmlPage,
                                std::string("Called PagePrint method: ") + kHtmlPage));
}

TEST_F(PrintWindowTest, AWantedPrinterServesItsJobAndThePageSetupOneComesBack) {
  http_.pages[kPdfPage] = {200, "application/pdf", "%PDF-1.4", nullptr};
  store_.SavePageSetupPrinter("office");
  frmPrint window = Window();
  // A printer named on the window takes the job over the page setup one. The setting in the store
  // is left as "office", and the window keeps it in SavedPrinter.
  window.PrinterName = "label";
  window.PrintURL(kPdfPage, "");
  EXPECT_EQ(printer_.Jobs().at(0).printer, "label");
  EXPECT_EQ(store_.GetPageSetupPrinter(), "office");
  EXPECT_EQ(window.SavedPrinter, "office");
}

// A job is named by its page's title, as a browser names a print job; a page without one
// (and a PDF) by its address.
TEST_F(PrintWindowTest, JobsAreNamedByThePagesTitle) {
  const char* untitled = "http://127.0.0.1:8480/Report.asp?ID=3";
  http_.pages[kHtmlPage] = {200, "text/html",
                            "<html><head><TITLE>\n Credit report  SMITH &amp; Co\n</TITLE></head>"
                            "<body><title>not this</title></body></html>",
                            nullptr};
  http_.pages[untitled] = {200, "text/html", "<p>no title</p>", nullptr};
  http_.pages[kPdfPage] = {200, "application/pdf", "%PDF-1.4 <title>x</title>", nullptr};
  frmPrint window = Window();
  for (const char* page : {kHtmlPage, untitled, kPdfPage}) window.PrintURL(page, "");
  ASSERT_EQ(printer_.Jobs().size(), 3u);
  // The title is taken from the first <title> tag in the page, whatever its case. It is decoded,
  // and its whitespace is collapsed and trimmed: "\n Credit report  SMITH &amp; Co\n" becomes
  // "Credit report SMITH & Co". A <title> inside a PDF body is ignored.
  EXPECT_EQ(printer_.Jobs()[0].title, "Credit report SMITH & Co");
  EXPECT_EQ(printer_.Jobs()[1].title, untitled);
  EXPECT_EQ(printer_.Jobs()[2].title, kPdfPage);
}

// Jobs of the folder printer are numbered files whose names carry no path of the title's.
TEST_F(PrintWindowTest, TheFolderPrinterKeepsEachJobAsANumberedPdf) {
  FolderPrinter printer(sandbox_.Root() / "printed");
  for (const char* title : {"http://h/Report.asp?ID=1", "../../escape"}) {
    PrintOutcome outcome =
        printer.PrintPdf("", title, std::string("%PDF ") + title, std::chrono::seconds(45), {});
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::kPrinted) << outcome.error;
  }
  EXPECT_EQ(sandbox_.Read("printed/0001 httphReport.aspID=1.pdf"), "%PDF http://h/Report.asp?ID=1");
  // With the slashes dropped, "../../escape" becomes "....escape" inside the folder rather than a
  // path out of it.
  EXPECT_EQ(sandbox_.Read("printed/0002 ....escape.pdf"), "%PDF ../../escape");
  // Exactly the two job files, and nothing else, are left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox_.Root() / "printed"),
                          std::filesystem::directory_iterator()),
            2);
}

// The real CUPS path: a private scheduler with a file-backed printer (scripts/test-printer).
TEST(CupsPrinterTest, APdfJobCompletesAtTheTestPrinter) {
  const char* printer = std::getenv("TARNWICK_TEST_PRINTER");
  // Skipped unless the environment names a test printer, so the test runs only where that
  // scheduler has been set up.
  if (printer == nullptr || *printer == '\0') {
    GTEST_SKIP() << "no CUPS test printer: run eval \"$(scripts/test-printer)\" first (as "
                    "scripts/test does)";
  }
  CupsPrinter cups(std::chrono::milliseconds(50));
  const std::string pdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
  PrintOutcome outcome = cups.PrintPdf(printer, "tarnwick test", pdf, std::chrono::minutes(1), {});
  EXPECT_EQ(outcome.kind, PrintOutcome::Kind::kPrinted) << outcome.error;

  // An unknown printer ends as a failure whose text names that printer.
  PrintOutcome unknown = cups.PrintPdf("no-such-printer", "x", pdf, std::chrono::minutes(1), {});
  EXPECT_EQ(unknown.kind, PrintOutcome::Kind::kFailed);
  EXPECT_THAT(unknown.error, HasSubstr("no-such-printer"));

  // A printer that takes the job but has stopped prints nothing: a failure, said at once.
  const std::string stopped = std::string(printer) + "-stopped";
  // Adds a raw printer that writes to /dev/null, disables it, then lets it accept jobs. A job is
  // queued there but never printed.
  ASSERT_EQ(std::system(("lpadmin -p " + stopped + " -v file:///dev/null -m raw && cupsdisable " +
                         stopped + " && cupsaccept " + stopped)
                            .c_str()),
            0);
  PrintOutcome refused = cups.PrintPdf(stopped, "x", pdf, std::chrono::minutes(1), {});
  EXPECT_EQ(refused.kind, PrintOutcome::Kind::kFailed);
  EXPECT_THAT(refused.error, HasSubstr("has stopped"));
  // Cancels whatever was queued at that printer and removes it.
  EXPECT_EQ(std::system(("cancel -a " + stopped + " && lpadmin -x " + stopped).c_str()), 0);
}

// The real rendering path, where chromium is installed.
TEST(ChromiumPdfRendererTest, TurnsAnHtmlPageIntoAPdf) {
  testing::Sandbox sandbox;
  PosixProgramStarter programs{sandbox.Files(), sandbox.Reaper()};
  ChromiumPdfRenderer renderer(programs);
  std::string error;
  // What chromium says on the way goes to the agent's console (the journal).
  ::testing::internal::CaptureStderr();
  std::optional<std::string> pdf =
      renderer.HtmlToPdf("<h1>Credit report</h1>", "http://127.0.0.1:9/Report.asp", {}, error);
  const std::string console = ::testing::internal::GetCapturedStderr();
  // Skipped only when the error says chromium is not installed. Any other render failure fails the
  // test.
  if (!pdf && error.find("install the chromium package") != std::string::npos) {
    GTEST_SKIP() << error;
  }
  ASSERT_TRUE(pdf) << error;
  EXPECT_TRUE(pdf->starts_with("%PDF")) << pdf->substr(0, 16);
  // A machine without a system bus gets no D-Bus complaints in the console.
  EXPECT_THAT(console, Not(HasSubstr("dbus"))) << console;

  // Given a program path that does not exist, the renderer fails, and its error names that path.
  ChromiumPdfRenderer missing(programs, "/nonexistent/chromium");
  EXPECT_FALSE(missing.HtmlToPdf("<p>x</p>", "http://h/", {}, error));
  EXPECT_THAT(error, HasSubstr("/nonexistent/chromium"));
}

}  // namespace
}  // namespace tarnwick
