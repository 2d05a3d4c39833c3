// The report road's pieces together: a report queued at the sandbox is downloaded, spooled,
// written beside its borrower file and handed to a recording import.exe, once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_server.h"
#include "control/report_spool.h"
#include "los/point_fixture.h"
#include "los/point_report_import.h"
#include "platform/http_client.h"
#include "server/mailbox_answer.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starts programs for real and waits for each, so the recording is there when Start returns.
class WaitingStarter : public ProgramStarter {
 public:
  WaitingStarter(const HostFiles& files, ChildReaper& reaper) : real_(files, reaper) {}
  // Start waits up to kProgramWaitLimit, so the recording import.exe has logged its call by the
  // time ImportPointReport returns.
  ProgramRun Start(const std::string& command_line) override {
    return real_.StartAndWait(command_line, kProgramWaitLimit, {});
  }
  ProgramRun StartAndWait(const std::string& command_line, std::chrono::milliseconds limit,
                          std::stop_token stop) override {
    return real_.StartAndWait(command_line, limit, stop);
  }

 private:
  PosixProgramStarter real_;
};

class MailboxToPointTest : public testing::SandboxTest {
 protected:
  // The server starts in the constructor so BaseUrl is valid for Download and for the test body.
  MailboxToPointTest() { server_.Start(); }

  // Returns the raw answer body, which the test both spools and parses.
  std::string Download() {
    const SessionIdentity identity{"DEMO", "1001", "officer", "Pass1234", server_.BaseUrl()};
    return client_
        ->Send(HttpClientRequest::Post(server_.BaseUrl() + sandbox::kMailboxPath,
                                       BuildMailboxXml(identity, MailboxLosId(false, true))))
        .body;
  }

  testing::PointInstallation point_{sandbox_};
  sandbox::SandboxServer server_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
};

TEST_F(MailboxToPointTest, AQueuedReportReachesImportExeOnce) {
  // The borrower file must exist beside where its report is written. KAVRO.IMP in the credit
  // folder is the template that import.exe is given.
  const std::string brw = point_.BorrowerDir() + "SMITH.BRW";
  sandbox_.Write(point_.Host(brw).lexically_relative(sandbox_.Root()), "borrower");
  const std::string export_dir = point_.CreditDir();
  sandbox_.Write(point_.Host(export_dir + "KAVRO.IMP").lexically_relative(sandbox_.Root()), "t");
  // The record has 81 tab-separated fields: field 0 holds the borrower file key, field 80 holds
  // the name, and the rest are empty.
  std::vector<std::string> fields(81, "");
  fields[0] = brw;
  fields[80] = "SMITH";
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) record += (i ? "\t" : "") + fields[i];
  server_.State().Change([&](sandbox::SandboxData& data) {
    data.mailbox.push_back({"DEMO", "1001", "officer", "point43", brw, "CREDIT", record, ""});
  });

  TestHost host;
  WaitingStarter programs(sandbox_.Files(), sandbox_.Reaper());
  std::string borrower_dir = point_.BorrowerDir();
  // Borrower keys still waiting for a report. Importing the report removes this one.
  std::vector<std::string> pending = {brw};
  StepTrail steps;
  ReportSpool spool(sandbox_.Files(), "C:\\Program Files\\Tarnwick\\spool\\");
  // The downloaded body is spooled before anything is written. HandOnSpooled then passes each
  // import with mark_done, and the spool ends up empty.
  SpoolEntry entry = spool.Put(Download());
  HandOnSpooled(
      spool, entry,
      [&](size_t, const MailboxImport& report, const std::function<void()>& mark_done) {
        // Point is installed with import.exe in its program folder. Reports are written into the
        // borrower folder and imported with the credit-folder template.
        PointImportState state{
            true,         std::string(testing::PointInstallation::kProgramDir) + "\\import.exe",
            export_dir,   "",
            borrower_dir, pending};
        PointImportPorts ports{host,  sandbox_.Files(), programs, [](const std::string&) {},
                               steps, mark_done};
        ImportPointReport(report.data, state, ports);
      });

  // Exactly one import.exe call: the written file, the template, and the /L /E flags.
  EXPECT_THAT(point_.ImportCalls(),
              ElementsAre(point_.BorrowerDir() + "SMITH.txt " + export_dir + "KAVRO.IMP /L /E"));
  // The written file holds the record followed by CRLF.
  EXPECT_EQ(
      sandbox_.Read(
          point_.Host(point_.BorrowerDir() + "SMITH.txt").lexically_relative(sandbox_.Root())),
      record + "\r\n");
  EXPECT_THAT(pending, IsEmpty());
  EXPECT_THAT(spool.Entries(), IsEmpty());
  EXPECT_THAT(host.MessageBoxes(), IsEmpty());
  // Nothing is left to hand on twice: the mailbox is empty and the spool finishes nothing.
  EXPECT_TRUE(ReadMailboxAnswerBytes(Download()).imports.empty());
  EXPECT_EQ(FinishSpool(spool, [](size_t, const MailboxImport&, const std::function<void()>&) {}),
            0u);
}

}  // namespace
}  // namespace tarnwick
