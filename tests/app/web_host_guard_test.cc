// The web host's defences: only its own host names, only its own origin posting, only the
// control's token, only allowed origins embedding or opening the control.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/web/request_guard.h"
#include "app/web_host_fixture.h"
#include "platform/http_client_encoding.h"
#include "support/ascii_text.h"
#include "testing/main_form_access.h"
#include "testing/raw_connection.h"

namespace tarnwick::testing {
namespace {

using web::ControlPageRefusal;
using web::PageRequest;
using web::ParseAllowedOrigin;

TEST(ControlPageRefusalTest, FramesAndWindowsComeOnlyFromAllowedOrigins) {
  const std::vector<std::string> allowed = {"https://reports.provider.example"};
  struct Case {
    PageRequest request;
    bool allowed;
  };
  const Case cases[] = {
      // Programs send no fetch metadata.
      {{"", "", ""}, true},
      {{"iframe", "cross-site", "https://reports.provider.example/Tarnwick/Tarnwick.asp?P=1"},
       true},
      {{"iframe", "cross-site", "https://REPORTS.provider.example:443/"}, true},
      {{"iframe", "same-origin", "http://127.0.0.1:8470/control"}, true},
      {{"iframe", "cross-site", "https://evil.example/page"}, false},
      {{"iframe", "cross-site", "http://reports.provider.example/"}, false},
      // A frame whose page withholds its address cannot be checked.
      {{"iframe", "cross-site", ""}, false},
      {{"document", "none", ""}, true},
      {{"document", "same-origin", "http://127.0.0.1:8470/"}, true},
      {{"document", "cross-site", "https://reports.provider.example/list.asp"}, true},
      {{"document", "cross-site", "https://evil.example/"}, false},
      {{"document", "same-site", ""}, false},
      // Scripts of other pages do not fetch the page.
      {{"empty", "cross-site", "https://reports.provider.example/"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.fetch_dest + " " + c.request.fetch_site + " " + c.request.referer);
    EXPECT_EQ(!ControlPageRefusal(c.request, allowed, 8470).has_value(), c.allowed);
  }
}

TEST(ParseAllowedOriginTest, TakesOriginsOnly) {
  struct Case {
    const char* text;
    const char* origin;  // nullptr: refused
  };
  const Case cases[] = {
      {"http://127.0.0.1:8480", "http://127.0.0.1:8480"},
      {"HTTPS://Reports.Provider.Example/", "https://reports.provider.example"},
      {"http://example.com:80", "http://example.com"},
      {"http://example.com/page.asp", nullptr},
      {"example.com", nullptr},
      {"javascript:alert(1)", nullptr},
      // Nothing that could add to the frame-ancestors policy it is written into.
      {"http://a.example;script-src *", nullptr},
      {"http://a.example 'unsafe-inline'", nullptr},
      {"http://user@a.example", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<std::string> origin = ParseAllowedOrigin(c.text);
    if (c.origin) {
      EXPECT_EQ(origin.value_or("(refused)"), c.origin);
    } else {
      EXPECT_FALSE(origin) << *origin;
    }
  }
}

TEST_F(WebHostTest, AnswersOnlyToItsOwnHostNames) {
  const std::string port = std::to_string(host_.Port());
  struct Case {
    std::string host;
    int status;
  };
  // "localhost" names the agent only when [::1] at its port is the agent's too.
  const int localhost = ServesIpv6Loopback(host_.Port()) ? 200 : 421;
  const Case cases[] = {
      {"127.0.0.1:" + port, 200},
      {"localhost:" + port, localhost},
      {"LocalHost:" + port, localhost},
      {"127.0.0.1", 200},
      {"evil.example", 421},
      {"evil.example:" + port, 421},
      {"127.0.0.1.evil.example:" + port, 421},
      {"localhost:" + std::to_string(host_.Port() + 1), 421},
      {"[::1]:" + port, localhost},
      {"[::1]", localhost},
      {"[::2]:" + port, 421},
      {"", 421},
      // The server decodes %00 to a NUL: the check reads the value past it.
      {"127.0.0.1%00.evil.example", 421},
      // Nothing is decoded before the check.
      {"127%2e0.0.1:" + port, 421},
      {"%6cocalhost:" + port, 421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Host: " + c.host);
    httplib::Result page = Get("/face/face.js", {{"Host", c.host}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, c.status);
    // A rebound name cannot make a control either.
    httplib::Result control = Get(std::string("/control?") + kIdentityQuery, {{"Host", c.host}});
    ASSERT_TRUE(control);
    EXPECT_EQ(control->status, c.status);
  }
  // One control for each Host the agent answers.
  const auto answered = std::count_if(std::begin(cases), std::end(cases),
                                      [](const Case& c) { return c.status == 200; });
  EXPECT_EQ(host_.Instances().Count(), static_cast<size_t>(answered));
}

// The agent's address shows a link to the control; only loading /control makes one.
TEST_F(WebHostTest, TheStartPageMakesNoControl) {
  httplib::Result start = Get("/");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->status, 200);
  EXPECT_NE(start->body.find("href=\"/control"), std::string::npos) << start->body;
  EXPECT_EQ(host_.Instances().Count(), 0u);
}

TEST_F(WebHostTest, PostsFromOtherPagesAreRefused) {
  Page page = OpenControl();
  nlohmann::json toggle = {{"instance", page.instance}, {"token", page.token},
                           {"command", "event"},        {"type", "dblclick"},
                           {"form", "MainForm"},        {"control", "lblRevision"}};
  const std::string foreign[] = {
      "http://evil.example", "null", kProviderOrigin,
      "http://127.0.0.1:" + std::to_string(host_.Port() + 1),
      "http://127.0.0.1:" + std::to_string(host_.Port()) + "%00.evil.example"};
  int seq = 0;
  for (const std::string& origin : foreign) {
    SCOPED_TRACE("Origin: " + origin);
    toggle["seq"] = ++seq;
    httplib::Result result = Post("/api/command", toggle.dump(), {{"Origin", origin}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 403);
  }
  // The page's own origin gets through: one toggle, so debug mode is on.
  toggle["seq"] = ++seq;
  httplib::Result own = Post("/api/command", toggle.dump(),
                             {{"Origin", "http://localhost:" + std::to_string(host_.Port())}});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200) << own->body;
  ASSERT_TRUE(WaitFor(page, [seq](const web::PublishedState& state) {
    return state.applied == static_cast<uint64_t>(seq);
  }));
  EXPECT_TRUE(OnLoop<bool>(page, [](auto& at) { return testing::StateOf(at.form).DebugMode; }));
}

TEST_F(WebHostTest, CallsWithoutTheControlsTokenAreRefused) {
  Page page = OpenControl();
  Page other = OpenControl();
  std::string flipped = page.token;
  flipped[0] = flipped[0] == '0' ? '1' : '0';
  const std::string upper = Upper(page.token);
  const std::optional<std::string> tokens[] = {
      std::nullopt,
      "",
      flipped,
      other.token,
      page.token.substr(0, 16),
      page.token + "0",
      upper == page.token ? std::optional<std::string>("x") : upper};
  for (const auto& token : tokens) {
    SCOPED_TRACE("token " + token.value_or("(missing)"));
    nlohmann::json close = {{"instance", page.instance}, {"command", "close"}};
    if (token) close["token"] = *token;
    httplib::Result command = Post("/api/command", close.dump());
    ASSERT_TRUE(command);
    EXPECT_EQ(command->status, 403);
    std::string events = "/api/events?instance=" + page.instance;
    if (token) events += "&token=" + *token;
    httplib::Result stream = Get(events);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->status, 403);
  }
  EXPECT_FALSE(page.control->Ended());
  EXPECT_EQ(Command(page, {{"command", "close"}}), 200);
  EXPECT_TRUE(page.control->Ended());
}

TEST_F(WebHostTest, OnlyAllowedOriginsEmbedTheControl) {
  httplib::Result refused = Get(std::string("/control?") + kIdentityQuery,
                                {{"Sec-Fetch-Dest", "iframe"},
                                 {"Sec-Fetch-Site", "cross-site"},
                                 {"Referer", "http://evil.example/Tarnwick/Tarnwick.asp"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_NE(refused->body.find("--allow-origin http://evil.example"), std::string::npos);
  EXPECT_EQ(host_.Instances().Count(), 0u) << "a refused page makes no control";

  // The provider's page: its address is the hosting document's.
  Page page = OpenControl({{"Sec-Fetch-Dest", "iframe"},
                           {"Sec-Fetch-Site", "same-site"},
                           {"Referer", std::string(kProviderOrigin) +
                                           "/Tarnwick/Tarnwick.ASP?P=DEMO&S=1001&U=officer"}});
  EXPECT_EQ(
      OnLoop<std::string>(page, [](auto& at) { return testing::StateOf(at.form).PageBaseUrl; }),
      std::string(kProviderOrigin) + "/tarnwick/");
  httplib::Result again = Get(std::string("/control?") + kIdentityQuery);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_header_value("Content-Security-Policy")
                .substr(again->get_header_value("Content-Security-Policy").find("frame-ancestors")),
            std::string("frame-ancestors 'self' ") + kProviderOrigin);
  // A window the face opens (a provider's page) gets no hold on the face's window.
  EXPECT_EQ(again->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
}

// Browsers pass only the origin of a page that embeds across origins, so a page says where
// it lives with PageURL; else a Referer that names the page counts; else the server's URL.
TEST_F(WebHostTest, PageBaseUrlFromPageUrlElseRefererElseTheServersFolder) {
  const std::string provider = kProviderOrigin;
  struct Case {
    const char* name;
    std::string page_url;  // the PageURL parameter, "" for none
    std::string referer;
    std::string base;
  };
  const Case cases[] = {
      {"PageURL, an origin-only Referer", provider + "/Tarnwick/Tarnwick.asp?P=1", provider + "/",
       provider + "/tarnwick/"},
      {"PageURL wins over the Referer", "https://P.example/Orders/Page.asp",
       provider + "/Tarnwick/Tarnwick.asp", "https://p.example/orders/"},
      {"PageURL that is no web page", "javascript:alert(1)//x.asp",
       provider + "/Tarnwick/Tarnwick.asp", provider + "/tarnwick/"},
      {"a Referer with the page's path", "", provider + "/A/B.asp?x=1", provider + "/a/"},
      {"neither: the server's folder", "ftp://p.example/a/page.asp", provider + "/",
       "http://127.0.0.1:9/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string query = kIdentityQuery;
    if (!c.page_url.empty()) query += "&PageURL=" + PercentEncode(c.page_url);
    Page page = OpenControl(
        {{"Sec-Fetch-Dest", "iframe"}, {"Sec-Fetch-Site", "same-site"}, {"Referer", c.referer}},
        query);
    if (!page.control) continue;
    EXPECT_EQ(
        OnLoop<std::string>(page, [](auto& at) { return testing::StateOf(at.form).PageBaseUrl; }),
        c.base);
    host_.Instances().Close(page.instance);
  }
}

}  // namespace
}  // namespace tarnwick::testing
