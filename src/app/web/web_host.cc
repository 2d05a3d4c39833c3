// The web host's server: routes, guards, the control page, the event stream and the reaper.
#include "app/web/web_host.h"

#include <fmt/format.h>
#include <httplib.h>

#include "app/web/event_stream.h"
#include "app/web/instance_token.h"
#include "app/web/port_holder.h"
#include "app/web/request_guard.h"
#include "app/web/web_assets.h"
#include "platform/http_client_encoding.h"
#include "platform/settings_backend.h"
#include "support/html_text.h"

namespace tarnwick::web {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Each open page holds a thread with its event stream.
constexpr size_t kServerThreads = 48;
constexpr size_t kMaxRequestBytes = 64 * 1024;
// A comment goes down an idle stream this often, so a page that has gone shows.
constexpr std::chrono::seconds kKeepAlive{5};
constexpr std::chrono::seconds kReapEvery{1};

LoopClock& SteadyIdleClock() {
  static SteadyLoopClock clock;
  return clock;
}

const WallClock& SystemClock() {
  static SystemWallClock clock;
  return clock;
}

void Plain(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(message + "\n", "text/plain; charset=utf-8");
}

// A header's value whole, as it arrived: get_header_value gives it as a C string, and a NUL
// inside would cut it short before the checks read it.
std::string HeaderValue(const httplib::Request& request, const char* name) {
  auto found = request.headers.find(name);
  return found == request.headers.end() ? std::string() : found->second;
}

// A small page that says why there is no control.
void Refusal(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_header("Content-Security-Policy", "default-src 'none'");
  response.set_content(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tarnwick</title></head>"
      "<body><p>" +
          EscapeHtml(message) + "</p></body></html>\n",
      "text/html; charset=utf-8");
}

// Whether a Referer names a page rather than only its origin (what browsers send across
// origins by default).
bool CarriesPath(std::string_view referer) {
  const size_t scheme = referer.find("://");
  if (scheme == std::string_view::npos) return false;
  const size_t path = referer.find_first_of("/?#", scheme + 3);
  return path != std::string_view::npos && referer.substr(path) != "/";
}

// The address of the page that hosts the control: the PageURL the page passes (http or
// https only), else a Referer that names the page. "" when neither does: the control then
// takes the folder of its server's URL.
std::string HostingDocument(const httplib::Request& request, const PageRequest& page) {
  if (request.has_param("PageURL")) {
    std::string page_url = request.get_param_value("PageURL");
    if (OriginOf(page_url)) return page_url;
  }
  if (CarriesPath(page.referer) && OriginOf(page.referer)) return page.referer;
  return "";
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

WebHost::WebHost(WebHostOptions options) : WebHost(std::move(options), SteadyIdleClock()) {}

WebHost::WebHost(WebHostOptions options, LoopClock& idle_clock)
    : options_(std::move(options)),
      instances_(SystemClock(), idle_clock, options_.instance_limit),
      commands_(instances_, options_.extra_commands) {}

WebHost::~WebHost() {
  Stop();
}

int WebHost::Start() {
  if (server_) throw std::logic_error("the web host has been started already");
  server_ = std::make_unique<httplib::Server>();
  server_->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server_->set_payload_max_length(kMaxRequestBytes);
  // The port is the agent's alone: no SO_REUSEPORT, which would let a second agent share it
  // and take half the requests. SO_REUSEADDR only lets a restart bind past TIME_WAIT.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const int wanted = options_.port;
  port_ = wanted == 0 ? server_->bind_to_any_port(kLoopback)
                      : (server_->bind_to_port(kLoopback, wanted) ? wanted : -1);
  if (port_ <= 0) {
    port_ = 0;
    const std::string holder = wanted == 0 ? "" : PortHolder(wanted);
    throw std::runtime_error(
        holder.empty()
            ? fmt::format("cannot listen on {}:{}: choose another port with --port", kLoopback,
                          wanted)
            : fmt::format("cannot listen on {}:{}: {} holds the port; stop it or choose another "
                          "port with --port",
                          kLoopback, wanted, holder));
  }
  Routes();
  listener_ = std::thread([this] {
    server_->listen_after_bind();
    listen_ended_ = true;
  });
  while (!server_->is_running() && !listen_ended_) std::this_thread::yield();

  reaper_ = std::thread([this] {
    std::unique_lock lock(reaper_mutex_);
    while (!stopping_) {
      reaper_wake_.wait_for(lock, kReapEvery, [this] { return stopping_.load(); });
      if (stopping_) break;
      lock.unlock();
      for (const std::string& id : CloseIdle()) {
        Note(fmt::format("[control {}] Its page has gone; the control was closed.", id));
      }
      lock.lock();
    }
  });
  return port_;
}

void WebHost::Stop() {
  if (!server_ || stopping_.exchange(true)) return;
  { std::lock_guard lock(reaper_mutex_); }
  reaper_wake_.notify_all();
  // Event streams end first, or the server would wait for them.
  instances_.WakeAll();
  server_->stop();
  if (listener_.joinable()) listener_.join();
  if (reaper_.joinable()) reaper_.join();
  instances_.CloseAll();
}

std::string WebHost::BaseUrl() const {
  return fmt::format("http://{}:{}/", kLoopback, port_);
}

std::string WebHost::ControlAddress() const {
  std::vector<FormField> query;
  auto add = [&](const char* name, const std::string& value) {
    if (!value.empty()) query.push_back({name, value});
  };
  add("ProviderID", options_.provider);
  add("SubscriberID", options_.subscriber);
  add("UserID", options_.user);
  add("URL", options_.url);
  std::string address = BaseUrl() + "control";
  return query.empty() ? address : WithQuery(address, query);
}

void WebHost::Note(const std::string& line) const {
  if (options_.note) options_.note(line);
}

void WebHost::Routes() {
  using httplib::Server;
  server_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        // Against DNS rebinding: a page of another name that resolves here is not served.
        if (!IsLocalHostHeader(HeaderValue(request, "Host"), port_)) {
          Plain(response, 421, "This agent answers only to 127.0.0.1 and localhost.");
          return Server::HandlerResponse::Handled;
        }
        // Against cross-site requests: only the face's own scripts post.
        if (request.method == "POST" && !PostOriginAllowed(HeaderValue(request, "Origin"), port_)) {
          Plain(response, 403, "Requests from other pages are refused.");
          return Server::HandlerResponse::Handled;
        }
        return Server::HandlerResponse::Unhandled;
      });
  server_->set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cache-Control", "no-store"}});
  server_->set_exception_handler(
      [this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string what = "unknown failure";
        try {
          if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        Note("A request failed: " + what);
        Plain(response, 500, "The agent could not answer: " + what);
      });
  server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      Plain(response, response.status, response.status == 404 ? "Not found." : "Refused.");
    }
  });

  // The start page only links to the control: a control is made by loading /control, never
  // as a side effect of a look at the agent's address.
  server_->Get("/", [this](const httplib::Request&, httplib::Response& response) {
    std::string address = ControlAddress();
    response.set_header("Content-Security-Policy", "default-src 'none'");
    response.set_content(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tarnwick</title></head>"
        "<body><p>The Tarnwick agent. <a href=\"" +
            EscapeHtml(address.substr(BaseUrl().size() - 1)) +
            "\">Open the control</a>.</p></body></html>\n",
        "text/html; charset=utf-8");
  });
  server_->Get("/control", [this](const httplib::Request& request, httplib::Response& response) {
    ServeControlPage(request, response);
  });
  server_->Get(R"(/face/([A-Za-z0-9_.-]+))",
               [this](const httplib::Request& request, httplib::Response& response) {
                 ServeAsset(request, response);
               });
  server_->Get("/api/events", [this](const httplib::Request& request, httplib::Response& response) {
    ServeEvents(request, response);
  });
  server_->Post("/api/command",
                [this](const httplib::Request& request, httplib::Response& response) {
                  ServeCommand(request, response);
                });
}

void WebHost::ServeControlPage(const httplib::Request& request, httplib::Response& response) {
  PageRequest page{HeaderValue(request, "Sec-Fetch-Dest"), HeaderValue(request, "Sec-Fetch-Site"),
                   HeaderValue(request, "Referer")};
  if (auto refusal = ControlPageRefusal(page, options_.allowed_origins, port_)) {
    Note("A control page was refused: " + *refusal);
    return Refusal(response, 403, *refusal);
  }
  std::optional<WebAsset> page_file = FindWebAsset("control.html");
  if (!page_file) return Refusal(response, 500, "The agent was built without its page.");

  InstanceSetup setup;
  // The query is the property bag; a name given twice counts once, as first given.
  for (const auto& [name, value] : request.params) {
    if (!setup.bag.Has(name)) setup.bag.Write(name, value);
  }
  setup.document_url = HostingDocument(request, page);
  setup.settings_file =
      options_.settings_file.empty() ? ResolveSettingsPath("") : options_.settings_file;
  setup.startup = options_.startup;
  setup.note = options_.note;
  setup.wine = options_.wine;
  setup.print_folder = options_.print_folder;
  std::shared_ptr<ControlInstance> instance = instances_.Create(std::move(setup));
  if (!instance) {
    return Refusal(response, 503,
                   "Too many controls are open in this agent; close one and reload this page.");
  }
  Note(fmt::format("[control {}] Made for a page.", instance->Id()));

  std::string html(page_file->bytes);
  ReplaceAll(html, "{{INSTANCE}}", instance->Id());
  ReplaceAll(html, "{{TOKEN}}", instance->Token());
  response.set_header("Content-Security-Policy", ControlPagePolicy(options_.allowed_origins));
  response.set_content(html, std::string(page_file->content_type));
}

void WebHost::ServeAsset(const httplib::Request& request, httplib::Response& response) {
  std::optional<WebAsset> asset = FindWebAsset(request.matches[1].str());
  if (!asset || asset->content_type.starts_with("text/html")) {
    return Plain(response, 404, "Not found.");
  }
  response.set_content(std::string(asset->bytes), std::string(asset->content_type));
}

void WebHost::ServeEvents(const httplib::Request& request, httplib::Response& response) {
  std::shared_ptr<ControlInstance> instance = instances_.Find(request.get_param_value("instance"));
  if (!instance) return Plain(response, 404, "There is no such control instance.");
  if (!TokensEqual(request.get_param_value("token"), instance->Token())) {
    return Plain(response, 403, "The request does not carry this control's token.");
  }
  // A reconnecting page says what it has seen; a new one may say from which version.
  ControlInstance::Cursor start = ParseEventId(request.get_header_value("Last-Event-ID"));
  if (start.version == 0 && start.notice == 0 && request.has_param("since")) {
    start = ParseEventId(request.get_param_value("since") + ":0");
  }
  auto stream = std::make_shared<EventStream>(std::move(instance), instances_, start);
  response.set_chunked_content_provider(
      "text/event-stream", [this, stream](size_t, httplib::DataSink& sink) {
        std::string text;
        try {
          text = stream->Next(stopping_, kKeepAlive);
        } catch (const std::exception& error) {
          // Past the headers nothing can be answered any more: the stream ends, and the
          // page reconnects.
          Note(std::string("An event stream failed: ") + error.what());
          return false;
        }
        if (!sink.write(text.data(), text.size())) return false;
        if (stream->Finished()) sink.done();
        return true;
      });
}

void WebHost::ServeCommand(const httplib::Request& request, httplib::Response& response) {
  CommandReply reply = commands_.RunBody(request.body);
  response.status = reply.status;
  response.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                       "application/json");
}

}  // namespace tarnwick::web
