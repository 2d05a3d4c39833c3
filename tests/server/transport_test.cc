// The POST and GET shapes against the sandbox provider and a recording client.
#include "server/transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "app/sandbox/sandbox_server.h"
#include "support/control_closing.h"
#include "support/control_error.h"
#include "support/xml_helpers.h"
#include "testing/recording_http_client.h"

namespace tarnwick {
namespace {

using sandbox::SandboxFault;

TEST(TransportShapeTest, RequestsCarryTheFixedShapes) {
  // The recording client keeps each request instead of sending it, so the URL, body, headers and
  // source of all three shapes can be checked without a server.
  testing::RecordingHttpClient client;
  ServerTransport transport(client);
  XmlDocument answer;

  // The base ends in "/", so the path joins to .../base/Tarnwick/Login.asp; the XML body goes as
  // given, with no header.
  transport.PostXml("https://p.example/base/", kLoginPath, "<login/>", answer);
  // Values are percent-encoded and joined as name=value with "&": "a&b=c" becomes a%26b%3Dc and
  // "100% +x" becomes 100%25%20%2Bx; only this form post carries a Content-Type.
  transport.PostForm("https://p.example/", kChangePasswordPath,
                     {{"PID", "1"}, {"OldPass", "a&b=c"}, {"NewPass", "100% +x"}}, answer);
  transport.Get("https://p.example/folder", kProductListXmlPath,
                {{"ProviderID", "12"}, {"UserID", "j smith"}}, answer);

  ASSERT_EQ(client.sent.size(), 3u);
  EXPECT_EQ(client.sent[0].method, HttpMethod::kPost);
  EXPECT_EQ(client.sent[0].url, "https://p.example/base/Tarnwick/Login.asp");
  EXPECT_EQ(client.sent[0].body, "<login/>");
  EXPECT_TRUE(client.sent[0].headers.empty());
  // The source is the path constant, the same value a ControlError reports as its source when the
  // request fails.
  EXPECT_EQ(client.sent[0].source, kLoginPath);

  EXPECT_EQ(client.sent[1].body, "PID=1&OldPass=a%26b%3Dc&NewPass=100%25%20%2Bx");
  ASSERT_EQ(client.sent[1].headers.size(), 1u);
  EXPECT_EQ(client.sent[1].headers[0].name, "Content-Type");
  EXPECT_EQ(client.sent[1].headers[0].value, "application/x-www-form-urlencoded");

  // A base URL without its "/" is joined as it is.
  EXPECT_EQ(client.sent[2].method, HttpMethod::kGet);
  EXPECT_EQ(
      client.sent[2].url,
      "https://p.example/folderTarnwick/GetProductListXML.asp?ProviderID=12&UserID=j%20smith");
}

// StopWith lets requests through until stop is requested. After that, every shape throws
// ControlClosing before reaching the client, so the count stays at the one request sent earlier.
TEST(TransportShapeTest, NothingIsSentOnceTheControlIsClosing) {
  testing::RecordingHttpClient client;
  ServerTransport transport(client);
  std::stop_source closing;
  transport.StopWith(closing.get_token());
  XmlDocument answer;
  transport.PostXml("https://p.example/", kLoginPath, "<login/>", answer);
  ASSERT_EQ(client.sent.size(), 1u);

  closing.request_stop();
  // Every shape, including the GETs whose failures otherwise only show in the document.
  const std::function<void()> shapes[] = {
      [&] { transport.PostXml("https://p.example/", kLoginPath, "<login/>", answer); },
      [&] {
        transport.PostForm("https://p.example/", kChangePasswordPath, {{"a", "b"}}, answer);
      },
      [&] {
        transport.Get("https://p.example/", kProductListIniPath, {{"Password", "x"}}, answer);
      },
      [&] { transport.Load("https://p.example/LOSList.XML", answer); },
      [&] { transport.Fetch("https://p.example/report.pdf", "Report"); },
  };
  for (const auto& shape : shapes) EXPECT_THROW(shape(), ControlClosing);
  EXPECT_EQ(client.sent.size(), 1u);
}

class TransportSandboxTest : public ::testing::Test {
 protected:
  // Each test starts the sandbox provider on loopback and stops it afterwards; requests go through
  // a real curl client.
  void SetUp() override { server_.Start(); }
  void TearDown() override { server_.Stop(); }

  sandbox::SandboxServer server_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
  ServerTransport transport_{*client_};
};

// Only whether the document parses decides. A server error status and a Latin-1 body still parse
// and carry a //result node; an HTML page and an empty body do not.
TEST_F(TransportSandboxTest, AnswersAreJudgedByTheirDocumentOnly) {
  struct Case {
    SandboxFault fault;
    bool usable;
  };
  const Case cases[] = {
      {SandboxFault::kNone, true},       {SandboxFault::kServerError, true},
      {SandboxFault::kLatin1Body, true}, {SandboxFault::kHtmlPage, false},
      {SandboxFault::kEmptyBody, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    server_.Faults().Set(c.fault);
    XmlDocument answer;
    transport_.PostXml(server_.BaseUrl(), kLoginPath, "<login><providerid>1</providerid></login>",
                       answer);
    EXPECT_EQ(answer.ParseError().error_code == 0, c.usable) << answer.ParseError().reason;
    if (c.usable) {
      EXPECT_NE(GetNodeText(answer.Node(), "//result", ""), "");
    }
  }
}

TEST_F(TransportSandboxTest, TransportFailuresDifferByShape) {
  // The port is read while the server runs and the server is then stopped, so the URL points at a
  // closed loopback port.
  std::string dead = "http://127.0.0.1:" + std::to_string(server_.Port()) + "/";
  server_.Stop();
  XmlDocument answer;
  try {
    // PostXml raises a ControlError that names the path and mentions the refusal, whereas Get
    // raises nothing and reports the refusal only through the document's parse error.
    transport_.PostXml(dead, kMailboxPath, "<login/>", answer);
    FAIL() << "a refused connection must raise";
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Source(), kMailboxPath);
    EXPECT_THAT(error.Description(), ::testing::HasSubstr("refused"));
  }
  // A failed download shows only as a failed load of the document.
  XmlDocument products;
  transport_.Get(dead, kProductListXmlPath, {{"ProviderID", "1"}}, products);
  EXPECT_NE(products.ParseError().error_code, 0);
  EXPECT_THAT(products.ParseError().reason, ::testing::HasSubstr("refused"));
}

}  // namespace
}  // namespace tarnwick
