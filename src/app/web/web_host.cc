// The web host's routes: guards, the control page, the event stream, the reaper.
#include "app/web/web_host.h"

#include <fmt/format.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "app/web/asset_answer.h"
#include "app/web/event_stream.h"
#include "app/web/instance_token.h"
#include "app/web/loopback_server.h"
#include "app/web/port_holder.h"
#include "app/web/request_guard.h"
#include "app/web/web_assets.h"
#include "app/web/web_socket.h"
#include "platform/desktop_notifier.h"
#include "platform/http_client_encoding.h"
#include "platform/password_keyring.h"
#include "platform/settings_backend.h"
#include "platform/thread_name.h"
#include "support/ascii_text.h"
#include "support/html_text.h"

namespace tarnwick::web {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// A page holds one stream; a reload may briefly hold a second. More are refused.
constexpr int kStreamsPerControl = 4;
// A comment goes down an idle stream this often, so a page that has gone shows.
constexpr std::chrono::seconds kKeepAlive{5};

void Plain(HttpResponse& response, int status, const std::string& message) {
  response.Plain(status, message);
}

void Html(HttpResponse& response, int status, const std::string& html) {
  response.status = status;
  response.content_type = "text/html; charset=utf-8";
  response.body = html;
}

// A small page that says why there is no control.
void Refusal(HttpResponse& response, int status, const std::string& message) {
  response.headers.emplace_back("Content-Security-Policy", "default-src 'none'");
  Html(response, status,
       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tarnwick</title></head>"
       "<body><p>" +
           EscapeHtml(message) + "</p></body></html>\n");
}

// Whether a name of the face's files is one (letters, digits, "_", "." and "-").
bool AssetName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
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
std::string HostingDocument(const HttpRequest& request, const PageRequest& page) {
  if (std::optional<std::string> page_url = request.Param("PageURL")) {
    if (OriginOf(*page_url)) return *page_url;
  }
  if (CarriesPath(page.referer) && OriginOf(page.referer)) return page.referer;
  return "";
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// A page's event stream as a streaming answer: it takes the control's news when the control
// says there may be some, and a comment when the stream has been quiet for a while.
class EventAnswer : public ResponseStream {
 public:
  EventAnswer(std::unique_ptr<EventStream> stream, std::shared_ptr<ControlInstance> instance,
              const std::atomic<bool>& stopping, std::function<void(const std::string&)> note)
      : stream_(std::move(stream)),
        instance_(std::move(instance)),
        stopping_(stopping),
        note_(std::move(note)) {}
  ~EventAnswer() override {
    if (listener_) instance_->RemoveListener(listener_);
  }

  void Start(std::function<void()> wake) override {
    listener_ = instance_->AddListener(std::move(wake));
  }

  std::optional<std::string> Take() override {
    if (stream_->Finished()) return std::nullopt;
    std::string text;
    try {
      text = stream_->Take(stopping_);
    } catch (const std::exception& error) {
      // Past the headers nothing can be answered any more: the stream ends, and the page
      // reconnects.
      if (note_) note_(std::string("An event stream failed: ") + error.what());
      return std::nullopt;
    }
    const auto now = std::chrono::steady_clock::now();
    if (text.empty() && now - last_sent_ >= kKeepAlive) text = EventStream::kKeepAlive;
    if (!text.empty()) last_sent_ = now;
    if (text.empty() && stream_->Finished()) return std::nullopt;
    return text;
  }

 private:
  std::unique_ptr<EventStream> stream_;
  std::shared_ptr<ControlInstance> instance_;
  const std::atomic<bool>& stopping_;
  std::function<void(const std::string&)> note_;
  uint64_t listener_ = 0;
  std::chrono::steady_clock::time_point last_sent_ = std::chrono::steady_clock::now();
};

// A stream of one event, then its end.
class OneEvent : public ResponseStream {
 public:
  explicit OneEvent(std::string text) : text_(std::move(text)) {}
  void Start(std::function<void()>) override {}
  std::optional<std::string> Take() override {
    if (sent_) return std::nullopt;
    sent_ = true;
    return text_;
  }

 private:
  std::string text_;
  bool sent_ = false;
};

}  // namespace

WebHost::WebHost(WebHostOptions options) : WebHost(std::move(options), steady_clock_) {}

WebHost::WebHost(WebHostOptions options, LoopClock& idle_clock)
    : options_(std::move(options)),
      idle_clock_(idle_clock),
      workstation_(options_.drives, wall_clock_),
      instances_(wall_clock_, idle_clock, options_.instance_limit),
      commands_(instances_, options_.extra_commands) {
  std::string log_note = options_.log_note;
  if (options_.desktop_keyring) {
    std::unique_ptr<PasswordKeyring> keyring = MakeDesktopKeyring();
    const KeyringAnswer probe = keyring->Probe({});
    if (probe.reached) {
      workstation_.UseKeyring(std::move(keyring));
    } else {
      const std::string said =
          "Remembered passwords are kept in the settings store, scrambled "
          "but not encrypted, because " +
          probe.problem +
          "; run the agent in a desktop session with a keyring to keep "
          "them there.";
      Note("tarnwick: " + said);
      log_note += (log_note.empty() ? "" : " ") + said;
    }
  }
  if (options_.notify) workstation_.UseNotifier(MakeSessionBusNotifier());
  if (!log_note.empty()) workstation_.Log().SetOpeningNote(log_note);
}

void WebHost::OpenHistory() {
  if (workstation_.Journal().IsOpen()) return;
  std::filesystem::path settings;
  try {
    settings = options_.settings_file.empty() ? ResolveSettingsPath("") : options_.settings_file;
  } catch (const std::exception& error) {
    Note(fmt::format("The order history is not kept: {}", error.what()));
    return;
  }
  // A history that cannot be kept is said once here and in the activity log; orders and
  // reports go on without it.
  const std::string trouble =
      workstation_.Journal().Open(settings.parent_path() / kJournalFileName, options_.history_days);
  if (!trouble.empty()) Note(trouble);
}

WebHost::~WebHost() {
  Stop();
}

int WebHost::Start() {
  if (server_) throw std::logic_error("the web host has been started already");
  OpenHistory();
  server_ = std::make_unique<LoopbackServer>(
      [this](const HttpRequest& request, HttpResponse& response) { Handle(request, response); },
      ServerLimits{}, options_.note, getuid());
  const int wanted = options_.port;
  try {
    port_ = server_->Start(wanted);
  } catch (const ListenError& error) {
    server_.reset();
    port_ = 0;
    const std::string holder =
        wanted == 0 || error.code().value() != EADDRINUSE ? "" : PortHolder(wanted);
    if (holder.find("(tarnwick") != std::string::npos) {
      port_ = wanted;
      std::string address = ControlAddress();
      port_ = 0;
      throw PortHeldByAgent(fmt::format("cannot listen on {}: Tarnwick already runs there as {}",
                                        error.address, holder),
                            std::move(address));
    }
    throw std::runtime_error(
        holder.empty()
            ? fmt::format("cannot listen on {}: {}; choose another port with --port", error.address,
                          error.code().message())
            : fmt::format("cannot listen on {}: {} holds the port; stop it or choose another "
                          "port with --port",
                          error.address, holder));
  }
  localhost_ = server_->ServesIpv6();

  // The reaper sleeps until the first control without a page reaches its grace period, and
  // only then: with every page open it waits for a stream to close. An idle clock moved by
  // hand (the tests') is not waited on: whoever moves it calls CloseIdle.
  if (idle_clock_.CanJump()) return port_;
  instances_.SetWatcher([this] {
    {
      std::lock_guard lock(reaper_mutex_);
      reaper_poked_ = true;
    }
    reaper_wake_.notify_all();
  });
  reaper_ = std::thread([this] {
    NameThisThread("page-reaper");
    std::unique_lock lock(reaper_mutex_);
    while (!stopping_) {
      auto woken = [this] { return stopping_.load() || reaper_poked_; };
      std::optional<std::chrono::milliseconds> until = instances_.UntilIdleClose(options_.grace);
      if (!until) {
        reaper_wake_.wait(lock, woken);
      } else if (until->count() > 0) {
        reaper_wake_.wait_for(lock, *until, woken);
      }
      reaper_poked_ = false;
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
  instances_.SetWatcher({});
  { std::lock_guard lock(reaper_mutex_); }
  reaper_wake_.notify_all();
  // Event streams end first, or the server would wait for them.
  instances_.WakeAll();
  server_->Stop();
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

void WebHost::Handle(const HttpRequest& request, HttpResponse& response) {
  // Against DNS rebinding: a page of another name that resolves here is not served. The
  // values are checked as they arrived, nothing decoded.
  if (!IsLocalHostHeader(request.Header("Host"), port_, localhost_)) {
    return Plain(response, 421,
                 localhost_ ? "This agent answers only to 127.0.0.1 and localhost."
                            : "This agent answers only to 127.0.0.1.");
  }
  // Against cross-site requests: only the face's own scripts post.
  if (request.method == "POST" && !PostOriginAllowed(request.Header("Origin"), port_, localhost_)) {
    return Plain(response, 403, "Requests from other pages are refused.");
  }
  const std::string& path = request.path;
  if (request.method == "GET") {
    if (path == "/") return ServeStart(response);
    if (path == "/control") return ServeControlPage(request, response);
    if (path == "/api/events") return ServeEvents(request, response);
    if (path.starts_with("/face/") && AssetName(path.substr(6))) {
      return ServeAsset(path.substr(6), request, response);
    }
  } else if (request.method == "POST" && path == "/api/command") {
    return ServeCommand(request, response);
  }
  Plain(response, 404, "Not found.");
}

// The start page only links to the control: a control is made by loading /control, never
// as a side effect of a look at the agent's address.
void WebHost::ServeStart(HttpResponse& response) {
  std::string address = ControlAddress();
  response.headers.emplace_back("Content-Security-Policy", "default-src 'none'");
  Html(response, 200,
       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tarnwick</title></head>"
       "<body><p>The Tarnwick agent. <a href=\"" +
           EscapeHtml(address.substr(BaseUrl().size() - 1)) +
           "\">Open the control</a>.</p></body></html>\n");
}

void WebHost::ServeControlPage(const HttpRequest& request, HttpResponse& response) {
  PageRequest page{request.Header("Sec-Fetch-Dest"), request.Header("Sec-Fetch-Site"),
                   request.Header("Referer")};
  if (auto refusal = ControlPageRefusal(page, options_.allowed_origins, port_, localhost_)) {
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
  setup.ca_file = options_.ca_file;
  setup.workstation = &workstation_;
  std::shared_ptr<ControlInstance> instance = instances_.Create(std::move(setup));
  if (!instance) {
    return Refusal(response, 503,
                   "Too many controls are open in this agent; close one and reload this page.");
  }
  Note(fmt::format("[control {}] Made for a page.", instance->Id()));

  std::string html(page_file->bytes);
  ReplaceAll(html, "{{INSTANCE}}", instance->Id());
  ReplaceAll(html, "{{TOKEN}}", instance->Token());
  // A page opened without the provider's address has no server to log in to: it says so at
  // once, instead of a login error naming a server that is not there.
  std::optional<std::string> url = request.Param("URL");
  ReplaceAll(html, "{{NO_PROVIDER}}", url && !url->empty() ? "hidden" : "");
  response.headers.emplace_back("Content-Security-Policy",
                                ControlPagePolicy(options_.allowed_origins));
  response.content_type = std::string(page_file->content_type);
  response.body = std::move(html);
}

// One whole file per request: a Range header is not looked at, so no request can make the
// agent assemble many copies of a file.
void WebHost::ServeAsset(const std::string& name, const HttpRequest& request,
                         HttpResponse& response) {
  std::optional<WebAsset> asset = FindWebAsset(name);
  if (!asset || asset->content_type.starts_with("text/html")) {
    return Plain(response, 404, "Not found.");
  }
  AnswerAsset(name, *asset, request, response);
}

void WebHost::ServeEvents(const HttpRequest& request, HttpResponse& response) {
  // The page's own stream comes as a WebSocket (each would hold one of the few connections a
  // browser keeps per host); a program may read the same events as server-sent events.
  const bool websocket = Lower(request.Header("Upgrade")) == "websocket";
  if (websocket) {
    if (!PostOriginAllowed(request.Header("Origin"), port_, localhost_)) {
      return Plain(response, 403, "Requests from other pages are refused.");
    }
    if (request.Header("Sec-WebSocket-Version") != "13" ||
        request.Header("Sec-WebSocket-Key").empty()) {
      response.headers.emplace_back("Sec-WebSocket-Version", "13");
      return Plain(response, 426, "This event stream speaks WebSocket version 13.");
    }
  }
  std::shared_ptr<ControlInstance> instance =
      instances_.Find(request.Param("instance").value_or(""));
  if (!instance && websocket) {
    // A page can read no status from a refused handshake: it is told in the stream that its
    // control is gone, and stops trying.
    response.websocket_accept = WebSocketAccept(request.Header("Sec-WebSocket-Key"));
    response.stream = std::make_shared<OneEvent>("event: gone\ndata: {}\n\n");
    return;
  }
  if (!instance) return Plain(response, 404, "There is no such control instance.");
  if (!TokensEqual(request.Param("token").value_or(""), instance->Token())) {
    return Plain(response, 403, "The request does not carry this control's token.");
  }
  // A reconnecting page says what it has seen (a WebSocket's in its query, as "last"); a new
  // one may say from which version.
  ControlInstance::Cursor start = ParseEventId(websocket ? request.Param("last").value_or("")
                                                         : request.Header("Last-Event-ID"));
  if (start.version == 0 && start.notice == 0) {
    if (std::optional<std::string> since = request.Param("since")) {
      start = ParseEventId(*since + ":0");
    }
  }
  std::unique_ptr<EventStream> stream =
      EventStream::Open(instance, instances_, start, kStreamsPerControl);
  if (!stream) {
    return Plain(response, 429,
                 "This control has as many event streams as it may; close another page of it "
                 "first.");
  }
  response.content_type = "text/event-stream";
  if (websocket) response.websocket_accept = WebSocketAccept(request.Header("Sec-WebSocket-Key"));
  response.stream =
      std::make_shared<EventAnswer>(std::move(stream), instance, stopping_, options_.note);
}

void WebHost::ServeCommand(const HttpRequest& request, HttpResponse& response) {
  CommandReply reply = commands_.RunBody(request.body);
  response.status = reply.status;
  response.content_type = "application/json";
  response.body = reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarnwick::web
