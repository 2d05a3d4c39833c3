// The sandbox provider's HTTP side: routing by path, request values as the provider's pages
// read them, and the fault switches applied to the answers.
#include "app/sandbox/sandbox_server.h"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <stdexcept>

#include "app/sandbox/sandbox_endpoints.h"
#include "server/help_page.h"
#include "support/ascii_text.h"

namespace tarnwick::sandbox {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// A little over the five seconds between a control's mailbox checks. No longer: stopping
// waits for each kept connection's idle time to run out.
constexpr time_t kKeepAliveSeconds = 6;
constexpr size_t kKeepAliveRequests = 1000;
constexpr size_t kServingThreads = 64;

struct Route {
  const char* path;
  // Static files are found whatever the letter case, as the provider's web server finds
  // them; its pages answer only to the spelling the workstation uses, so a wrong one shows.
  bool any_case;
  SandboxHandler handler;
};

constexpr Route kRoutes[] = {
    {kLoginPath, false, &HandleLogin},
    {kChangePasswordPath, false, &HandleChangePassword},
    {kProductListXmlPath, false, &HandleProductListXml},
    {kProductListIniPath, false, &HandleProductListIni},
    {kHostPagePath, true, &HandleHostPage},
    {kLosListPath, true, &HandleLosList},
    {kPostLosRequestPath, false, &HandlePostLosRequest},
    {kMailboxPath, false, &HandleMailbox},
    {kReportPagePath, false, &HandleReportPage},
    {kReportPdfPath, false, &HandleReportPdf},
    {kHelpPagePath, true, &HandleHelpPage},
};

const Route* FindRoute(std::string_view path) {
  for (const Route& route : kRoutes) {
    if (route.any_case ? EqualNoCase(path, route.path) : path == route.path) return &route;
  }
  return nullptr;
}

constexpr const char* kNotFoundPage =
    "<!DOCTYPE html>\n<html><head><title>404 - File or directory not found.</title></head>\n"
    "<body><h2>404 - File or directory not found.</h2><p>The resource you are looking for "
    "might have been removed.<br></body></html>\n";

// An error page as a busy web server sends it: HTML, and not well-formed XML.
constexpr const char* kErrorPage =
    "<!DOCTYPE html>\n<html><head><title>Service Unavailable</title></head>\n"
    "<body><h1>Service Unavailable</h1><p>The server is busy. Please try again later.<br>"
    "</body></html>\n";

// The answer re-encoded from UTF-8 to ISO-8859-1 under a declaration that says so;
// characters beyond it become "?".
std::string ToLatin1Xml(std::string_view utf8) {
  if (utf8.substr(0, 5) == "<?xml") {
    const size_t end = utf8.find("?>");
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 2);
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      continue;
    }
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 2 && i + 1 < utf8.size() && lead <= 0xC3) {
      out += static_cast<char>(((lead & 0x03) << 6) | (utf8[i + 1] & 0x3F));
    } else {
      out += '?';
    }
    i += std::min(length, utf8.size() - i) - 1;
  }
  return out;
}

// Sends the endpoint's answer as the switched-on fault shapes it.
void Answer(SandboxFault fault, SandboxReply reply, std::size_t huge_bytes,
            httplib::Response& response) {
  switch (fault) {
    case SandboxFault::kHtmlPage:
      reply = {200, "text/html", kErrorPage};
      break;
    case SandboxFault::kEmptyBody:
      reply.status = 200;
      reply.body.clear();
      break;
    case SandboxFault::kServerError:
      reply.status = 500;
      break;
    case SandboxFault::kLatin1Body:
      reply.content_type = "text/xml; charset=ISO-8859-1";
      reply.body = ToLatin1Xml(reply.body);
      break;
    case SandboxFault::kHugeBody: {
      // Made while sent, without an announced length, so no client learns the size early.
      response.status = 200;
      response.set_chunked_content_provider(
          "text/xml", [huge_bytes](size_t offset, httplib::DataSink& sink) {
            static const std::string kFiller = "<filler>" + std::string(65536, 'x') + "</filler>";
            if (offset == 0) return sink.write("<root>", 6);
            if (offset < huge_bytes) return sink.write(kFiller.data(), kFiller.size());
            if (!sink.write("</root>", 7)) return false;
            sink.done();
            return true;
          });
      return;
    }
    case SandboxFault::kDropMidAnswer: {
      // Announces the whole answer and more, sends half of it, and closes the connection.
      response.status = reply.status;
      const size_t announced = reply.body.size() * 2 + 16;
      response.set_content_provider(
          announced, reply.content_type,
          [body = std::move(reply.body)](size_t, size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size() / 2);
            return false;
          });
      return;
    }
    case SandboxFault::kNone:
    case SandboxFault::kHang:  // held already; then answers as usual
      break;
  }
  response.status = reply.status;
  response.set_content(reply.body, reply.content_type.c_str());
}

}  // namespace

SandboxServer::SandboxServer(SandboxData data) : state_(std::move(data)) {}

SandboxServer::~SandboxServer() {
  Stop();
}

int SandboxServer::Start(int port) {
  if (server_) throw std::logic_error("the sandbox provider has been started already");
  if (port < 0 || port > 65535) throw std::runtime_error(fmt::format("no such port {}", port));
  if (tls_) {
    auto tls_server = std::make_unique<httplib::SSLServer>(tls_->certificate_file.c_str(),
                                                           tls_->key_file.c_str());
    if (!tls_server->is_valid()) {
      throw std::runtime_error(fmt::format("cannot serve TLS with the certificate {} and key {}",
                                           tls_->certificate_file, tls_->key_file));
    }
    server_ = std::move(tls_server);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // Connections stay open between a control's mailbox checks, as a provider's production
  // server keeps them; each kept connection holds one of the pool's threads, so there are
  // enough for every control of a busy workstation.
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
  server_->set_keep_alive_max_count(kKeepAliveRequests);
  server_->new_task_queue = [] { return new httplib::ThreadPool(kServingThreads); };
  auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
    Dispatch(request, response);
  };
  server_->Get(".*", dispatch);
  server_->Post(".*", dispatch);
  port_ = port == 0 ? server_->bind_to_any_port(kLoopback)
                    : (server_->bind_to_port(kLoopback, port) ? port : -1);
  if (port_ <= 0) {
    port_ = 0;
    throw std::runtime_error(fmt::format("cannot listen on {}:{}", kLoopback, port));
  }
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    ended_ = true;
  });
  // Stop before the serving loop has begun would not reach it; wait until it runs.
  while (!server_->is_running() && !ended_) std::this_thread::yield();
  return port_;
}

std::string SandboxServer::BaseUrl() const {
  return fmt::format("{}://{}:{}/", tls_ ? "https" : "http", kLoopback, port_);
}

void SandboxServer::Stop() {
  if (!thread_.joinable()) return;
  faults_.Shutdown();
  server_->stop();
  thread_.join();
}

void SandboxServer::Dispatch(const httplib::Request& request, httplib::Response& response) {
  std::string_view path = request.path;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const Route* route = FindRoute(path);
  if (!route) {
    response.status = 404;
    response.set_content(kNotFoundPage, "text/html");
    return;
  }
  const SandboxFault fault = faults_.For(route->path);
  if (fault == SandboxFault::kHang) faults_.Hang();

  // The query's values and a form body's, decoded by the HTTP library as any server would.
  SandboxCall call{request.method, route->path, {}, request.body, BaseUrl()};
  for (const auto& [name, value] : request.params) call.values.push_back({name, value});
  Answer(fault, route->handler(state_, call), faults_.HugeBodyBytes(), response);
}

}  // namespace tarnwick::sandbox
