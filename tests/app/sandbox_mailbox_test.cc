// The sandbox's mailbox and report pages, read as the workstation reads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_server.h"
#include "platform/http_client.h"
#include "server/mailbox_answer.h"

namespace tarnwick::sandbox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

SandboxReport Report(const std::string& user, const std::string& key) {
  // Each report's data starts with its key, so a download's data shows which queued report it was.
  return {"DEMO", "1001", user, "point43", key, "CREDIT", key + "\tf1\tSMITH", ""};
}

// A report the provider is still working on.
SandboxReport Unfinished(const std::string& user, const std::string& key) {
  SandboxReport report = Report(user, key);
  // Ready an hour from now, so the mailbox holds it back for the whole test.
  report.ready_at = std::chrono::steady_clock::now() + std::chrono::hours(1);
  return report;
}

class SandboxMailboxTest : public ::testing::Test {
 protected:
  SandboxMailboxTest() { server_.Start(); }

  // The default password is the one the sandbox accepts. The LOS id point43 matches the queued
  // reports.
  MailboxAnswer Download(const std::string& password = "Pass1234") {
    const SessionIdentity identity{"DEMO", "1001", "officer", password, server_.BaseUrl()};
    HttpClientResponse answer = client_->Send(HttpClientRequest::Post(
        server_.BaseUrl() + kMailboxPath, BuildMailboxXml(identity, "point43")));
    return ReadMailboxAnswerBytes(answer.body);
  }
  void Queue(std::vector<SandboxReport> reports, SandboxMailboxSwitches switches = {}) {
    // Replaces the whole mailbox and its switches in one change.
    server_.State().Change([&](SandboxData& data) {
      data.mailbox = std::move(reports);
      data.mailbox_switches = switches;
    });
  }
  static std::vector<std::string> Data(const MailboxAnswer& answer) {
    std::vector<std::string> data;
    for (const MailboxImport& import : answer.imports) data.push_back(import.data);
    return data;
  }

  SandboxServer server_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
};

TEST_F(SandboxMailboxTest, HandsOutTheCallersReportsAsSwitched) {
  struct Case {
    const char* name;
    std::vector<SandboxReport> queued;
    SandboxMailboxSwitches switches;
    std::vector<std::vector<std::string>> answers;  // the data of each download, in turn
    std::optional<std::string> error;
  };
  // Default switches hand out one report per download, oldest first. With {0, {}, false, false},
  // every ready report comes in one answer.
  const Case cases[] = {
      {"empty", {}, {}, {{}}, {}},
      {"one per answer, oldest first",
       {Report("officer", "A"), Report("officer", "B")},
       {},
       {{"A\tf1\tSMITH"}, {"B\tf1\tSMITH"}, {}},
       {}},
      {"several at once",
       {Report("officer", "A"), Report("officer", "B")},
       {0, {}, false, false},
       {{"A\tf1\tSMITH", "B\tf1\tSMITH"}, {}},
       {}},
      {"a report not finished yet stays",
       {Unfinished("officer", "A"), Report("officer", "B")},
       {0, {}, false, false},
       {{"B\tf1\tSMITH"}, {}},
       {}},
      {"another user's report stays",
       {Report("jdoe", "X"), Report("officer", "A")},
       {},
       {{"A\tf1\tSMITH"}, {}},
       {}},
      {"an error beside a report",
       {Report("officer", "A")},
       {1, "Card declined", false, false},
       {{"A\tf1\tSMITH"}},
       "Card declined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Queue(c.queued, c.switches);
    for (const auto& expected : c.answers) {
      // Every answer is valid, carries one link per import, and gives the case's error on each
      // download.
      MailboxAnswer answer = Download();
      ASSERT_TRUE(answer.Valid());
      EXPECT_EQ(Data(answer), expected);
      EXPECT_EQ(answer.links.size(), expected.size());
      EXPECT_EQ(answer.error, c.error);
    }
  }
}

TEST_F(SandboxMailboxTest, RefusesABadLoginAndCanAnswerWithAnInvalidDocument) {
  Queue({Report("officer", "A")});
  // A wrong password yields an error and no imports. The report stays queued, as the last download
  // shows.
  MailboxAnswer refused = Download("wrong");
  EXPECT_THAT(refused.imports, IsEmpty());
  ASSERT_TRUE(refused.error);
  // An invalid document is not Valid, and the report is still handed out once the switch is off.
  server_.State().Change([](SandboxData& data) { data.mailbox_switches.invalid_document = true; });
  EXPECT_FALSE(Download().Valid());
  server_.State().Change([](SandboxData& data) { data.mailbox_switches.invalid_document = false; });
  EXPECT_THAT(Data(Download()), ElementsAre("A\tf1\tSMITH"));
}

TEST_F(SandboxMailboxTest, LinksLeadToTheReportsPagesInHtmlAndPdf) {
  Queue({Report("officer", "A"), Report("officer", "B")}, {0, {}, false, false});
  // Only the address matters for fetching pages, so the password is left empty.
  const SessionIdentity identity{"DEMO", "1001", "officer", "", server_.BaseUrl()};
  MailboxAnswer html = Download();
  ASSERT_EQ(html.links.size(), 2u);
  HttpClientResponse page =
      client_->Send(HttpClientRequest::Get(ReportPageAddress(identity, html.links[1])));
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.content_type, StartsWith("text/html"));
  EXPECT_THAT(page.body, HasSubstr("Order: B"));

  // With the third switch true, the links go to the PDF page instead of the HTML page.
  Queue({Report("officer", "C")}, {1, {}, true, false});
  MailboxAnswer pdf = Download();
  ASSERT_EQ(pdf.links.size(), 1u);
  EXPECT_THAT(pdf.links[0], StartsWith(kReportPdfPath));
  page = client_->Send(HttpClientRequest::Get(ReportPageAddress(identity, pdf.links[0])));
  EXPECT_EQ(page.content_type, "application/pdf");
  EXPECT_THAT(page.body, StartsWith("%PDF-1.4"));
  EXPECT_THAT(page.body, HasSubstr("order C"));

  // An id with no report gives 404.
  page = client_->Send(HttpClientRequest::Get(server_.BaseUrl() + kReportPagePath + "?ID=99"));
  EXPECT_EQ(page.status, 404);
}

}  // namespace
}  // namespace tarnwick::sandbox
