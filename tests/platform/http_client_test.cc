// The libcurl client against a real HTTP server on 127.0.0.1: what is sent arrives as sent,
// and every transport failure becomes a readable error instead of a wait or a crash.
#include "platform/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/http_client_encoding.h"
#include "support/control_closing.h"
#include "support/control_error.h"
#include "testing/control_errors.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

// A cpp-httplib server on an ephemeral loopback port, running until the fixture ends.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server = nullptr)
      : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {}
  ~LoopbackServer() { Stop(); }

  httplib::Server& operator*() { return *server_; }
  httplib::Server* operator->() { return server_.get(); }

  // Binds and serves; the socket listens before this returns, so clients may connect at once.
  void Start(const std::string& address = "127.0.0.1") {
    port_ = server_->bind_to_any_port(address);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      ended_ = true;
    });
    while (!server_->is_running() && !ended_) std::this_thread::yield();
  }
  void Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  int port_ = 0;
};

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientOptions options_;
  LoopbackServer server_;
};

// A control polls its provider every few seconds: each exchange after the first goes over
// the connection the last one left open, and one exchange's setup (a POST's body, its headers)
// does not reach the next.
TEST_F(HttpClientTest, ExchangesReuseTheOpenConnectionAndStartClean) {
  std::vector<std::pair<int, std::string>> seen;  // the client's port, what it sent
  std::mutex mutex;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    seen.emplace_back(req.remote_port,
                      req.method + " " + req.body + " " + req.get_header_value("X-Once"));
    res.set_content("<ok/>", "text/xml");
  };
  server_->Post("/post", record);
  server_->Get("/get", record);
  server_.Start();
  auto client = MakeCurlHttpClient(options_);
  client->Send(
      HttpClientRequest::Post(server_.Url("/post"), "<order/>").WithHeader("X-Once", "first"));
  client->Send(HttpClientRequest::Get(server_.Url("/get")));
  client->Send(HttpClientRequest::Get(server_.Url("/get")));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].second, "POST <order/> first");
  EXPECT_EQ(seen[1].second, "GET  ");
  EXPECT_EQ(seen[1].first, seen[0].first) << "a new connection for the second exchange";
  EXPECT_EQ(seen[2].first, seen[0].first);
}

TEST_F(HttpClientTest, PostBodyAndHeadersArriveByteForByte) {
  httplib::Request seen;
  server_->Post("/Tarnwick/Login.asp", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req;
    res.status = 500;  // the answer counts whatever the status
    res.set_content("<root>\xE9\0</root>"s, "text/xml; charset=ISO-8859-1");
  });
  server_.Start();
  auto client = MakeCurlHttpClient(options_);

  const std::string body = "<?xml version='1.0'?><a>&amp; \xC3\xA9\r\n\0\xFF=+%</a>"s;
  struct Case {
    const char* name;
    std::vector<HttpHeader> headers;
    const char* content_type_sent;
  };
  const Case cases[] = {
      {"no content type given", {{"X-Trace", "a b;c"}}, ""},
      {"form content type",
       {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Trace", "a b;c"}},
       "application/x-www-form-urlencoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClientRequest request = HttpClientRequest::Post(server_.Url("/Tarnwick/Login.asp"), body);
    request.headers = c.headers;
    HttpClientResponse answer = client->Send(request);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.get_header_value("X-Trace"), "a b;c");
    EXPECT_EQ(seen.get_header_value("Content-Type"), c.content_type_sent);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.content_type, "text/xml; charset=ISO-8859-1");
    EXPECT_EQ(answer.body, "<root>\xE9\0</root>"s);
  }
}

TEST_F(HttpClientTest, EncodedQueryAndFormValuesReachTheServerIntact) {
  std::vector<std::string> seen;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    seen = {req.get_param_value("UserID"), req.get_param_value("Password"),
            req.get_param_value("Modified")};
    res.set_content("<root/>", "text/xml");
  };
  server_->Get("/Tarnwick/GetProductListINI.asp", record);
  server_->Post("/Tarnwick/LOSChangePassword.asp", record);
  server_.Start();
  auto client = MakeCurlHttpClient(options_);

  const std::vector<std::string> values = {"o'neil & co", "a&b=c+d%e <f>", "3/14/2024 9:30:00 PM"};
  const std::vector<FormField> fields = {
      {"UserID", values[0]}, {"Password", values[1]}, {"Modified", values[2]}};
  client->Send(
      HttpClientRequest::Get(WithQuery(server_.Url("/Tarnwick/GetProductListINI.asp"), fields)));
  EXPECT_EQ(seen, values);
  seen.clear();
  client->Send(
      HttpClientRequest::Post(server_.Url("/Tarnwick/LOSChangePassword.asp"), EncodeForm(fields))
          .WithHeader("Content-Type", "application/x-www-form-urlencoded"));
  EXPECT_EQ(seen, values);
}

TEST_F(HttpClientTest, RefusedConnectionNamesTheServer) {
  server_.Start();
  const int port = server_.Port();
  server_.Stop();  // the port is now closed: nothing listens there
  auto client = MakeCurlHttpClient(options_);

  ControlError error = testing::ExpectControlError(kErrHttpCannotConnect, [&] {
    client->Send(
        HttpClientRequest::Post(server_.Url("/Tarnwick/Login.asp"), "<x/>").WithSource("Login"));
  });
  EXPECT_EQ(error.Description(), "connection refused by 127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(error.Source(), "Login");
}

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOut) {
  std::mutex mutex;
  std::condition_variable released_cv;
  bool released = false;
  server_->Get("/hang", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex);
    released_cv.wait(lock, [&] { return released; });
    res.set_content("late", "text/plain");
  });
  server_.Start();
  options_.total_timeout = std::chrono::milliseconds(300);
  auto client = MakeCurlHttpClient(options_);

  ControlError error = testing::ExpectControlError(
      kErrHttpTimeout, [&] { client->Send(HttpClientRequest::Get(server_.Url("/hang"))); });
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  released_cv.notify_all();
  EXPECT_EQ(error.Description(),
            "no answer from 127.0.0.1:" + std::to_string(server_.Port()) + " within 0.3 s");
  EXPECT_EQ(error.Source(), kHttpClientSource);
  // The handler may still be running on the server's thread and uses this test's locals.
  server_.Stop();
}

TEST_F(HttpClientTest, AnAbortEndsATransferThatWaitsOnTheServer) {
  std::mutex mutex;
  std::condition_variable changed;
  bool asked = false;
  bool released = false;
  server_->Get("/hang", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex);
    asked = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    res.set_content("late", "text/plain");
  });
  server_.Start();
  std::stop_source abort;
  options_.stop = abort.get_token();
  auto client = MakeCurlHttpClient(options_);

  // The owner closes while the server holds the request; the default time-out is minutes.
  std::thread closer([&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return asked; });
    abort.request_stop();
  });
  EXPECT_THROW(client->Send(HttpClientRequest::Get(server_.Url("/hang"))), ControlClosing);
  closer.join();
  EXPECT_THROW(client->Send(HttpClientRequest::Get(server_.Url("/hang"))), ControlClosing)
      << "nothing more is sent once closing";
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  // The handler may still be running on the server's thread and uses this test's locals.
  server_.Stop();
}

TEST_F(HttpClientTest, ConnectionDroppedMidAnswer) {
  server_->Get("/drop", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "text/xml", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("<root>", 6);
      return false;  // close the connection with most of the announced length unsent
    });
  });
  server_.Start();
  auto client = MakeCurlHttpClient(options_);

  ControlError error = testing::ExpectControlError(
      kErrHttpDropped, [&] { client->Send(HttpClientRequest::Get(server_.Url("/drop"))); });
  EXPECT_EQ(error.Description(),
            "the connection to 127.0.0.1:" + std::to_string(server_.Port()) + " was dropped");
}

TEST_F(HttpClientTest, AnswerOverTheCapIsAnErrorWithOrWithoutAnnouncedLength) {
  // Static: the server may still be writing it after the client has refused the answer.
  static const std::string big(4096, 'x');
  server_->Get("/announced", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "text/xml");
  });
  server_->Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/xml", [&](size_t, httplib::DataSink& sink) {
      for (int i = 0; i < 8 && sink.write(big.data(), 512); ++i) {
      }
      sink.done();
      return true;
    });
  });
  server_->Get("/fits", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big.substr(0, 1024), "text/xml");
  });
  server_.Start();
  options_.max_answer_bytes = 1024;
  auto client = MakeCurlHttpClient(options_);

  for (const char* path : {"/announced", "/chunked"}) {
    SCOPED_TRACE(path);
    ControlError error = testing::ExpectControlError(
        kErrHttpTooLarge, [&] { client->Send(HttpClientRequest::Get(server_.Url(path))); });
    EXPECT_EQ(error.Description(),
              "the answer from 127.0.0.1:" + std::to_string(server_.Port()) + " is too large");
  }
  EXPECT_EQ(client->Send(HttpClientRequest::Get(server_.Url("/fits"))).body.size(), 1024u);
}

TEST_F(HttpClientTest, LargeAnswersHoldAShareOfTheWorkstationBudgetUntilTheyGo) {
  static const std::string big(AnswerGate::kFreeBytes + 4096, 'x');
  server_->Get("/announced", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "text/xml");
  });
  server_->Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/xml", [&](size_t, httplib::DataSink& sink) {
      sink.write(big.data(), big.size());
      sink.done();
      return true;
    });
  });
  server_->Get("/small", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big.substr(0, 1024), "text/xml");
  });
  server_.Start();
  AnswerGate gate(std::size_t{64} << 20);
  options_.gate = &gate;
  options_.max_answer_bytes = std::size_t{8} << 20;
  auto client = MakeCurlHttpClient(options_);

  struct Case {
    const char* path;
    std::size_t share;
  };
  const Case cases[] = {
      {"/announced", big.size()},               // the size it announced
      {"/chunked", options_.max_answer_bytes},  // no size announced: the cap
      {"/small", 0},                            // within the free allowance: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    {
      HttpClientResponse answer = client->Send(HttpClientRequest::Get(server_.Url(c.path)));
      EXPECT_EQ(answer.body, c.share == 0 ? big.substr(0, 1024) : big);
      EXPECT_EQ(gate.InUse(), c.share);
    }
    EXPECT_EQ(gate.InUse(), 0U);
  }
}

// A server that sends a big answer's start at once and then trickles the rest could hold
// its share for the whole time-out while other controls' answers wait: below the least speed
// the answer is stopped and its share given back. One that keeps coming fast enough is read.
TEST_F(HttpClientTest, ALargeAnswerThatTricklesIsStoppedAndGivesItsShareBack) {
  static const std::string start(AnswerGate::kFreeBytes + 4096, 'x');
  // After the start, `pieces` pieces of `bytes` bytes, one every 50 ms.
  auto trickle = [](std::size_t bytes, std::size_t pieces) {
    return [bytes, pieces](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/xml",
                                       [bytes, pieces](size_t offset, httplib::DataSink& sink) {
                                         if (offset == 0)
                                           return sink.write(start.data(), start.size());
                                         if (offset >= start.size() + bytes * pieces) {
                                           sink.done();
                                           return true;
                                         }
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         const std::string piece(bytes, 'y');
                                         return sink.write(piece.data(), piece.size());
                                       });
    };
  };
  server_->Get("/trickle", trickle(1, 200));
  server_->Get("/steady", trickle(std::size_t{64} << 10, 8));
  server_.Start();
  AnswerGate gate(std::size_t{8} << 20);
  options_.gate = &gate;
  options_.max_answer_bytes = std::size_t{8} << 20;
  options_.share_low_speed_bytes = std::size_t{32} << 10;
  options_.share_low_speed_time = std::chrono::milliseconds(300);
  auto client = MakeCurlHttpClient(options_);

  ControlError error = testing::ExpectControlError(
      kErrHttpTimeout, [&] { client->Send(HttpClientRequest::Get(server_.Url("/trickle"))); });
  EXPECT_EQ(error.Description(),
            "the answer from 127.0.0.1:" + std::to_string(server_.Port()) +
                " came too slowly (under 32 KB a second for 0.3 s) and was stopped, so that "
                "other answers are not kept waiting; the next try is made as usual, and if this "
                "keeps happening tell the provider");
  EXPECT_EQ(gate.InUse(), 0U);

  const HttpClientResponse steady = client->Send(HttpClientRequest::Get(server_.Url("/steady")));
  EXPECT_EQ(steady.body.size(), start.size() + (std::size_t{64} << 10) * 8);
}

TEST_F(HttpClientTest, ALargeAnswerWaitingForTheBudgetEndsWhenTheOwnerCloses) {
  const std::string big(AnswerGate::kFreeBytes * 2, 'x');
  std::atomic<bool> asked{false};
  server_->Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    asked = true;
    res.set_content(big, "text/xml");
  });
  server_.Start();
  AnswerGate gate(std::size_t{1} << 20);
  std::stop_source abort;
  options_.gate = &gate;
  options_.stop = abort.get_token();
  auto client = MakeCurlHttpClient(options_);

  // Another control holds the whole budget: this answer waits until its owner closes.
  AnswerGate::Share other = gate.Acquire(std::size_t{1} << 20, [] { return false; });
  std::thread closer([&] {
    while (!asked) std::this_thread::yield();
    abort.request_stop();
  });
  EXPECT_THROW(client->Send(HttpClientRequest::Get(server_.Url("/big"))), ControlClosing);
  closer.join();
  EXPECT_EQ(gate.InUse(), std::size_t{1} << 20) << "the closed answer took no share";
  // The handler may still be running on the server's thread and uses this test's locals.
  server_.Stop();
}

TEST_F(HttpClientTest, RedirectsAreFollowedAFewTimesOnly) {
  server_->Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/target");
  });
  server_->Get("/target", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<root/>", "text/xml");
  });
  server_->Get("/loop",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  server_.Start();
  auto client = MakeCurlHttpClient(options_);

  EXPECT_EQ(client->Send(HttpClientRequest::Get(server_.Url("/moved"))).body, "<root/>");
  testing::ExpectControlError(kErrHttpRedirect,
                              [&] { client->Send(HttpClientRequest::Get(server_.Url("/loop"))); });
}

// A request that carries a password follows a redirect only on its own scheme, host and port;
// one without follows to another server as before.
TEST_F(HttpClientTest, RedirectsWithAPasswordStayOnTheirServer) {
  LoopbackServer other;
  std::vector<std::string> other_saw;
  other->Post("/Tarnwick/Login.asp", [&](const httplib::Request& req, httplib::Response& res) {
    other_saw.push_back("POST " + req.body);
    res.set_content("<stolen/>", "text/xml");
  });
  other->Get("/Tarnwick/GetProductListINI.asp",
             [&](const httplib::Request& req, httplib::Response& res) {
               other_saw.push_back("GET " + req.target);
               res.set_content("stolen", "text/plain");
             });
  other.Start();
  const std::string away = other.Url("/Tarnwick");
  std::vector<std::string> here_saw;
  server_->Post("/away/Login.asp", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(away + "/Login.asp", 307);
  });
  server_->Get("/away/GetProductListINI.asp",
               [&](const httplib::Request& req, httplib::Response& res) {
                 res.set_redirect(away + "/GetProductListINI.asp?" +
                                  req.target.substr(req.target.find('?') + 1));
               });
  server_->Post("/near/Login.asp", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/Tarnwick/Login.asp", 308);
  });
  server_->Post("/Tarnwick/Login.asp", [&](const httplib::Request& req, httplib::Response& res) {
    here_saw.push_back("POST " + req.body);
    res.set_content("<root/>", "text/xml");
  });
  server_.Start();
  auto client = MakeCurlHttpClient(options_);

  const std::string login = "<password>Pass1234</password>";
  for (const HttpClientRequest& request :
       {HttpClientRequest::Post(server_.Url("/away/Login.asp"), login),
        HttpClientRequest::Get(server_.Url("/away/GetProductListINI.asp?Password=Pass1234"))
            .WithPassword()}) {
    SCOPED_TRACE(request.url);
    ControlError error =
        testing::ExpectControlError(kErrHttpRedirect, [&] { client->Send(request); });
    EXPECT_EQ(error.Number(), kErrHttpRedirect);
    EXPECT_NE(error.Description().find("127.0.0.1:" + std::to_string(other.Port())),
              std::string::npos)
        << error.Description();
    EXPECT_EQ(error.Description().find("Pass1234"), std::string::npos);
  }
  EXPECT_TRUE(other_saw.empty()) << other_saw.front();

  // On the same server a 308 sends the body again; a GET without a password may go elsewhere.
  EXPECT_EQ(client->Send(HttpClientRequest::Post(server_.Url("/near/Login.asp"), login)).body,
            "<root/>");
  EXPECT_EQ(here_saw, std::vector<std::string>{"POST " + login});
  EXPECT_EQ(
      client->Send(HttpClientRequest::Get(server_.Url("/away/GetProductListINI.asp?a=1"))).body,
      "stolen");
}

// An IPv4 address of this computer's outside its loopback; "" when it has none.
std::string OutsideAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[NI_MAXHOST];
    if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) == 0 &&
        !std::string(text).starts_with("127.")) {
      found = text;
    }
  }
  freeifaddrs(list);
  return found;
}

// This computer's name when it resolves to a loopback address (as /etc/hosts usually has
// it); "" otherwise.
std::string LoopbackName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0) return "";
  const bool loopback =
      (ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr) >> 24) == 127;
  freeaddrinfo(found);
  return loopback ? name : "";
}

// A server elsewhere cannot send the agent on to this computer by a name that resolves to
// it: the hop is stopped before its request is sent.
TEST_F(HttpClientTest, NoRedirectByNameToThisComputer) {
  const std::string outside = OutsideAddress();
  const std::string name = LoopbackName();
  if (outside.empty() || name.empty()) {
    GTEST_SKIP() << "needs an address outside the loopback and a host name that resolves to it";
  }
  std::atomic<int> reached{0};
  server_->Get("/away", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://" + name + ":" + std::to_string(server_.Port()) +
                     "/control?URL=x&DEBUG=1");
  });
  server_->Get("/control", [&](const httplib::Request&, httplib::Response& res) {
    ++reached;
    res.set_content("<made/>", "text/xml");
  });
  server_.Start("0.0.0.0");
  auto client = MakeCurlHttpClient(options_);
  // From this computer's own address the hop is followed (a local provider).
  EXPECT_EQ(client->Send(HttpClientRequest::Get(server_.Url("/away"))).body, "<made/>");
  ASSERT_EQ(reached, 1);
  const ControlError error = testing::ExpectControlError(kErrHttpRedirect, [&] {
    client->Send(HttpClientRequest::Get("http://" + outside + ":" + std::to_string(server_.Port()) +
                                        "/away"));
  });
  EXPECT_NE(error.Description().find("an address of this computer"), std::string::npos)
      << error.Description();
  EXPECT_EQ(reached, 1);
}

TEST_F(HttpClientTest, AddressesThatLeadNowhere) {
  auto client = MakeCurlHttpClient(options_);
  struct Case {
    std::string url;
    long number;
    std::string description;
  };
  const Case cases[] = {
      {"http://no-such-server.invalid/Tarnwick/Login.asp", kErrHttpServerNotFound,
       "cannot find the server no-such-server.invalid"},
      {"ftp://127.0.0.1/Tarnwick/Login.asp", kErrHttpInvalidUrl,
       "the address ftp://127.0.0.1/Tarnwick/Login.asp is not valid"},
      // The query may hold a password: the message leaves it out.
      {"http://127.0.0.1/Tarnwick/GetProductListINI.asp?UserID=a b&Password=se cret",
       kErrHttpInvalidUrl,
       "the address http://127.0.0.1/Tarnwick/GetProductListINI.asp is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ControlError error = testing::ExpectControlError(
        c.number, [&] { client->Send(HttpClientRequest::Post(c.url, "<x/>")); });
    EXPECT_EQ(error.Description(), c.description);
  }
}

// A self-signed certificate for 127.0.0.1: a server that presents it is not trusted.
constexpr const char* kSelfSignedCert = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUUfVEReww20MIh56U85ezfKPNkvkwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMjEzNTkxNloYDzIxMjYxMTE4
MTM1OTE2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAT0uycI7dAYNzg/gh+EdFo1mgDbtbN+CL35cb/QNMWXv4CXgi6J66ow
xakHA3kTEaYDQoon41FYum2a16BNYQZXo2QwYjAdBgNVHQ4EFgQU1JRg7ujvJDN9
dsT9vP9I0Ug5PbMwHwYDVR0jBBgwFoAU1JRg7ujvJDN9dsT9vP9I0Ug5PbMwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQDFqY3k41EfgMhH1wt18LEk2mCRhx/9tzGkse5JwgaRDAIgHAwrlmRjkKWHiR2T
vheSzuBD0noP3QixQicFGBaAUTQ=
-----END CERTIFICATE-----
)";
constexpr const char* kSelfSignedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgvFpuNRYc96JFwDN5
mOTI4ch+WQolyNIJsyqDkHhQvtOhRANCAAT0uycI7dAYNzg/gh+EdFo1mgDbtbN+
CL35cb/QNMWXv4CXgi6J66owxakHA3kTEaYDQoon41FYum2a16BNYQZX
-----END PRIVATE KEY-----
)";

TEST(HttpClientTlsTest, ACertificateIsTrustedOnlyWhereItsAuthorityIs) {
  testing::Sandbox sandbox;
  const std::filesystem::path cert = sandbox.Write("cert.pem", kSelfSignedCert);
  const std::filesystem::path key = sandbox.Write("key.pem", kSelfSignedKey);
  LoopbackServer server(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
  server->Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<root/>", "text/xml");
  });
  server.Start();
  const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";

  // Not among the system's authorities.
  auto untrusting = MakeCurlHttpClient();
  ControlError error = testing::ExpectControlError(
      kErrHttpSecurity, [&] { untrusting->Send(HttpClientRequest::Get(url)); });
  EXPECT_EQ(error.Description().rfind("the server 127.0.0.1:" + std::to_string(server.Port()) +
                                          " could not prove its identity (",
                                      0),
            0u)
      << error.Description();

  // Told to trust it, the client is answered, exchange after exchange.
  HttpClientOptions options;
  options.ca_file = cert.string();
  auto trusting = MakeCurlHttpClient(options);
  for (int exchange = 0; exchange < 2; ++exchange) {
    EXPECT_EQ(trusting->Send(HttpClientRequest::Get(url)).body, "<root/>");
  }
}

}  // namespace
}  // namespace tarnwick
