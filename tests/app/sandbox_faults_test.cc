// The sandbox provider's fault switches, as the workstation's HTTP client meets them.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <thread>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_server.h"
#include "platform/http_client.h"
#include "support/control_error.h"

namespace tarnwick::sandbox {
namespace {

// A login for the officer that the sandbox accepts when no fault is set.
constexpr const char* kOfficerLogin =
    "<root><interfaces><interface><subscriber><providerid>DEMO</providerid><subscriberid>1001"
    "</subscriberid><userid>officer</userid><password>Pass1234</password></subscriber>"
    "</interface></interfaces></root>";

class SandboxFaultsTest : public ::testing::Test {
 protected:
  SandboxFaultsTest() { server_.Start(); }

  HttpClientRequest LoginRequest() const {
    return HttpClientRequest::Post(server_.BaseUrl() + kLoginPath, kOfficerLogin);
  }
  // The error the login must end in, with the client's limits given.
  long LoginErrorNumber(const HttpClientOptions& options) {
    try {
      MakeCurlHttpClient(options)->Send(LoginRequest());
    } catch (const ControlError& error) {
      return error.Number();
    }
    return 0;
  }

  SandboxServer server_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
};

// Each fault is set on the login path only. The answer still arrives with the status and content
// type shown, and parses records whether pugixml accepts the body.
TEST_F(SandboxFaultsTest, AnswersThatArriveButAreNotTheUsualDocument) {
  struct Case {
    SandboxFault fault;
    const char* name;
    long status;
    const char* content_type;
    bool parses;
  };
  const Case cases[] = {
      {SandboxFault::kHtmlPage, "html page", 200, "text/html", false},
      {SandboxFault::kEmptyBody, "empty body", 200, "text/xml; charset=utf-8", false},
      {SandboxFault::kServerError, "server error", 500, "text/xml; charset=utf-8", true},
      {SandboxFault::kLatin1Body, "latin-1", 200, "text/xml; charset=ISO-8859-1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Faults().Set(c.fault, kLoginPath);
    HttpClientResponse answer = client_->Send(LoginRequest());
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.content_type, c.content_type);
    pugi::xml_document document;
    EXPECT_EQ(static_cast<bool>(document.load_buffer(answer.body.data(), answer.body.size())),
              c.parses)
        << answer.body;
    // This covers the server error and Latin-1 cases. The expected message is written as UTF-8
    // bytes.
    if (c.parses) {
      // The declared encoding is honoured: the name arrives as it was, in UTF-8 again.
      EXPECT_STREQ(document.child("root").child_value("message"),
                   "Welcome, Ren\xC3\xA9"
                   "e M\xC3\xBCller.");
    }
  }
  // Each Set replaces the earlier switch, so Latin-1 still holds after the loop. The raw body then
  // carries the single-byte form rather than UTF-8.
  EXPECT_NE(client_->Send(LoginRequest()).body.find("Ren\xE9"), std::string::npos)
      << "the last switch (latin-1) still holds";
}

TEST_F(SandboxFaultsTest, TransportFaultsBecomeTheClientsErrors) {
  // A 1 MiB body against a 64 KiB cap gives kErrHttpTooLarge, and a hang against a 200 ms total
  // timeout gives kErrHttpTimeout.
  server_.Faults().SetHugeBodyBytes(std::size_t{1} << 20);
  HttpClientOptions small_cap;
  small_cap.max_answer_bytes = 64 * 1024;
  HttpClientOptions short_wait;
  short_wait.total_timeout = std::chrono::milliseconds(200);
  struct Case {
    SandboxFault fault;
    const char* name;
    HttpClientOptions options;
    long number;
  };
  const Case cases[] = {
      {SandboxFault::kHugeBody, "huge body", small_cap, kErrHttpTooLarge},
      {SandboxFault::kDropMidAnswer, "dropped", HttpClientOptions(), kErrHttpDropped},
      {SandboxFault::kHang, "hang", short_wait, kErrHttpTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Faults().Set(c.fault);
    EXPECT_EQ(LoginErrorNumber(c.options), c.number);
    // Held requests are released after each case, so none stays held into the next case or
    // teardown.
    server_.Faults().ReleaseHangs();
  }
}

TEST_F(SandboxFaultsTest, FaultOfOneEndpointLeavesTheOthersAlone) {
  // Only the login answers with an empty body; the LOS list still answers normally. Clear ends the
  // fault.
  server_.Faults().Set(SandboxFault::kEmptyBody, kLoginPath);
  EXPECT_EQ(client_->Send(LoginRequest()).body, "");
  EXPECT_NE(client_->Send(HttpClientRequest::Get(server_.BaseUrl() + kLosListPath)).body, "");
  server_.Faults().Clear();
  EXPECT_NE(client_->Send(LoginRequest()).body, "");
}

TEST_F(SandboxFaultsTest, HangingRequestGoesOnWhenReleasedAndStopEndsIt) {
  server_.Faults().Set(SandboxFault::kHang);
  std::string released_answer;
  // Send blocks while the request is held, so it runs on its own thread. AwaitHanging makes sure
  // the request is held before the release.
  std::thread released([&] { released_answer = client_->Send(LoginRequest()).body; });
  ASSERT_TRUE(server_.Faults().AwaitHanging(1, std::chrono::seconds(30)));
  server_.Faults().ReleaseHangs();
  released.join();
  EXPECT_NE(released_answer.find("<result>Success</result>"), std::string::npos);

  // A request still hanging when the server stops does not keep Stop waiting.
  std::thread stopped([&] {
    // A held request ends in a ControlError once the server stops. It is swallowed so the thread
    // can be joined.
    try {
      client_->Send(LoginRequest());
    } catch (const ControlError&) {
    }
  });
  ASSERT_TRUE(server_.Faults().AwaitHanging(1, std::chrono::seconds(30)));
  // Stop must end the held request rather than wait for it, otherwise the join never returns.
  server_.Stop();
  stopped.join();
}

}  // namespace
}  // namespace tarnwick::sandbox
