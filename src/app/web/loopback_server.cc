// The web host's HTTP server over libmicrohttpd: listening sockets, the owner check, reading
// bounded requests, handing them to the workers, and streams that wait suspended.
#include "app/web/loopback_server.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/socket_owner.h"
#include "platform/thread_name.h"
#include "support/ascii_text.h"

namespace tarnwick::web {

std::string HttpRequest::Header(std::string_view name) const {
  // Both names are lowered, so "content-length" finds "Content-Length".
  const std::string wanted = Lower(name);
  for (const auto& [key, value] : headers) {
    if (Lower(key) == wanted) return value;
  }
  return "";
}

std::optional<std::string> HttpRequest::Param(std::string_view name) const {
  // Unlike Header, the match is exact and case-sensitive.
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// One listening family: its socket, its daemon and the address clients connect to.
struct LoopbackServer::Family {
  LoopbackServer* server = nullptr;
  // ListenOn fills this with the bound address, including a port the kernel chose. Accept passes
  // it to LoopbackPeerOwner with each peer.
  sockaddr_storage address{};
  socklen_t size = 0;
  int socket = -1;
  // Stop closes the daemon when there is one and otherwise closes the bare socket; socket is -1
  // and daemon null until each exists.
  MHD_Daemon* daemon = nullptr;
};

// A request being read: filled as its parts arrive, answered once it is whole.
struct LoopbackServer::Exchange {
  HttpRequest request;
  bool too_large = false;
  // Set once the request is answered or queued, so the final Access calls cannot dispatch it a
  // second time.
  bool dispatched = false;
};

// A streaming answer: suspended while its stream has nothing, resumed by its wake.
struct LoopbackServer::StreamSlot {
  LoopbackServer* server = nullptr;
  MHD_Connection* connection = nullptr;
  std::shared_ptr<ResponseStream> stream;
  // Text already taken from the stream but not yet copied out, kept because one read may hand over
  // fewer bytes than Take returned.
  std::string pending_text;
  std::mutex mutex;
  bool suspended = false;
  bool woken = false;
  // woken records a wake since the last Take even when the connection was not suspended. freed is
  // set when the daemon lets go of the connection, after which Wake must not resume it.
  bool freed = false;

  void Wake() {
    std::lock_guard lock(mutex);
    woken = true;
    // Resumes only a connection StreamRead suspended, and only once, since suspended is cleared
    // here under the slot's lock.
    if (suspended && !freed) {
      suspended = false;
      MHD_resume_connection(connection);
    }
  }
};

namespace {

// Query fields as browsers write them: "+" is a space, %xx a byte.
size_t UnescapeQuery(void*, MHD_Connection*, char* text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  char* out = text;
  for (const char* in = text; *in; ++in) {
    // "a+b%20c" becomes "a b c". A "%" without two hex digits after it, such as "%4" at the end,
    // is copied as it stands; the check on in[1] stops before in[2] is read.
    if (*in == '+') {
      *out++ = ' ';
    } else if (*in == '%' && hex(in[1]) >= 0 && hex(in[2]) >= 0) {
      *out++ = static_cast<char>(hex(in[1]) * 16 + hex(in[2]));
      in += 2;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
  // The output never outgrows the input, so decoding in place is safe and the new length is
  // returned.
  return static_cast<size_t>(out - text);
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, size_t key_size,
                         const char* value, size_t value_size) {
  // The same callback collects headers and query fields. A key with no value, such as "?flag",
  // gets "".
  auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
  headers->emplace_back(std::string(key, key_size),
                        value ? std::string(value, value_size) : std::string());
  return MHD_YES;
}

// Each connection is a descriptor; let the process have as many as the limits allow.
void RaiseDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  // Only the soft limit is raised, never past the hard limit, and a failed setrlimit is ignored.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Sent on every answer. MakeResponse skips any of these that an answer sets itself.
constexpr const char* kCommonHeaders[][2] = {{"X-Content-Type-Options", "nosniff"},
                                             {"Referrer-Policy", "no-referrer"},
                                             {"Cache-Control", "no-store"},
                                             {"Cross-Origin-Opener-Policy", "same-origin"}};

}  // namespace

struct LoopbackServer::Callbacks {
  // A connection is accepted only when its peer is found to belong to the server's owner. An
  // unknown owner (nullopt) is refused too, and every refusal is recorded.
  static MHD_Result Accept(void* cls, const sockaddr* peer, socklen_t) {
    auto* family = static_cast<Family*>(cls);
    std::optional<uid_t> owner =
        LoopbackPeerOwner(peer, reinterpret_cast<const sockaddr*>(&family->address));
    if (owner && *owner == family->server->owner_) return MHD_YES;
    family->server->refusals_.Refused(owner);
    return MHD_NO;
  }

  // libmicrohttpd calls this several times per request: first with *state null to set up, then
  // once per body chunk, then with no upload data once the request is whole.
  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char*, const char* upload, size_t* upload_size,
                           void** state) {
    auto* server = static_cast<LoopbackServer*>(cls);
    auto* exchange = static_cast<Exchange*>(*state);
    if (!exchange) {
      exchange = new Exchange;
      *state = exchange;
      HttpRequest& request = exchange->request;
      request.method = method;
      if (request.method == "HEAD") request.method = "GET";
      request.path = url;
      MHD_get_connection_values_n(connection, MHD_HEADER_KIND, CollectHeader, &request.headers);
      MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, CollectHeader,
                                  &request.params);
      // A body announced too large is refused before any of it is read.
      const std::string length = request.Header("Content-Length");
      // Prefixing "0" means stoull always sees a digit first, so a value like "abc" reads as 0.
      // More than 12 digits is refused before stoull could overflow. With a 1 MiB bound, "2000000"
      // gets a 413.
      if (!length.empty() &&
          (length.size() > 12 || std::stoull("0" + length) > server->limits_.body_bytes)) {
        HttpResponse response;
        response.Plain(413, "The request is too large.");
        exchange->dispatched = true;
        // The 413 goes out from the daemon's own thread without suspending, so from_worker is
        // false.
        server->Answer(connection, response, false);
      }
      return MHD_YES;
    }
    if (*upload_size > 0) {
      // A chunked body that outgrows the bound ends its connection; nothing more is read.
      if (exchange->request.body.size() + *upload_size > server->limits_.body_bytes) {
        // A chunk that would push the body past the bound makes libmicrohttpd close the
        // connection.
        return MHD_NO;
      }
      exchange->request.body.append(upload, *upload_size);
      *upload_size = 0;
      return MHD_YES;
    }
    if (!exchange->dispatched) {
      exchange->dispatched = true;
      server->Dispatch(connection, *exchange);
    }
    return MHD_YES;
  }

  static void Completed(void* cls, MHD_Connection* connection, void** state,
                        MHD_RequestTerminationCode) {
    // The exchange is freed when the request ends however it ends. A stream still waiting in
    // upgrades_ belongs to a handshake that never ran Upgraded, so it is dropped as well.
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
    auto* server = static_cast<LoopbackServer*>(cls);
    std::lock_guard lock(server->upgrades_mutex_);
    server->upgrades_.erase(connection);
  }

  // The handshake has gone out: the socket is the stream's from now on.
  static void Upgraded(void* cls, MHD_Connection* connection, void*, const char* extra,
                       size_t extra_size, MHD_socket socket, MHD_UpgradeResponseHandle* handle) {
    auto* server = static_cast<LoopbackServer*>(cls);
    std::shared_ptr<ResponseStream> stream;
    {
      std::lock_guard lock(server->upgrades_mutex_);
      auto it = server->upgrades_.find(connection);
      if (it != server->upgrades_.end()) {
        stream = std::move(it->second);
        server->upgrades_.erase(it);
      }
    }
    // Without its stream, or once sockets_ is gone, the upgraded socket is closed at once.
    if (!stream || !server->sockets_) {
      MHD_upgrade_action(handle, MHD_UPGRADE_ACTION_CLOSE);
      return;
    }
    // extra holds bytes the daemon had already read past the handshake; they are handed on so the
    // stream does not lose them.
    server->sockets_->Add(socket, handle, std::move(stream),
                          std::string(extra ? extra : "", extra ? extra_size : 0));
  }

  static ssize_t StreamRead(void* cls, uint64_t, char* buffer, size_t max) {
    // cls is the heap-held shared_ptr made in MakeResponse, which keeps the slot alive until
    // StreamFree.
    auto& slot = **static_cast<std::shared_ptr<StreamSlot>*>(cls);
    if (slot.pending_text.empty()) {
      {
        std::lock_guard lock(slot.mutex);
        // woken is cleared before Take, so a wake that comes during Take is still seen below.
        slot.woken = false;
      }
      // Once the server stops, the next read ends the answer instead of asking the stream.
      std::optional<std::string> next = slot.server->stopping_ ? std::nullopt : slot.stream->Take();
      if (!next) return MHD_CONTENT_READER_END_OF_STREAM;
      if (next->empty()) {
        std::lock_guard lock(slot.mutex);
        // News that came while Take looked is taken at once; otherwise the connection
        // waits, holding no thread, until the stream's wake.
        if (!slot.woken && !slot.server->stopping_) {
          slot.suspended = true;
          MHD_suspend_connection(slot.connection);
        }
        return 0;
      }
      slot.pending_text = std::move(*next);
    }
    // At most `max` bytes go out per call; the rest waits in pending_text for the next call.
    const size_t size = std::min(max, slot.pending_text.size());
    std::memcpy(buffer, slot.pending_text.data(), size);
    slot.pending_text.erase(0, size);
    return static_cast<ssize_t>(size);
  }

  static void StreamFree(void* cls) {
    auto* holder = static_cast<std::shared_ptr<StreamSlot>*>(cls);
    std::shared_ptr<StreamSlot> slot = *holder;
    // Deleting the holder drops the daemon's reference; the local copy keeps the slot alive
    // through the steps below.
    delete holder;
    {
      std::lock_guard lock(slot->mutex);
      // After this a late wake from the stream finds freed set and does not resume a connection
      // the daemon has let go.
      slot->freed = true;
    }
    {
      std::lock_guard lock(slot->server->streams_mutex_);
      // Leaving streams_ keeps Beat and WakeStreams from reaching the slot, and Beat stops timing
      // once none are left.
      slot->server->streams_.erase(slot);
    }
    // The stream goes now (its page is gone), not when the last wake lets go of the slot.
    slot->stream.reset();
  }
};

LoopbackServer::LoopbackServer(Handler handler, ServerLimits limits,
                               std::function<void(const std::string&)> note, uid_t owner)
    : handler_(std::move(handler)),
      limits_(limits),
      note_(std::move(note)),
      owner_(owner),
      refusals_([this](const std::string& line) { Note(line); }) {}

LoopbackServer::~LoopbackServer() {
  Stop();
}

void LoopbackServer::Note(const std::string& line) const {
  if (note_) note_(line);
}

namespace {

// A listening socket of the family on its loopback address; the errno when it cannot be had.
int ListenOn(int family, int port, sockaddr_storage& address, socklen_t& size) {
  std::memset(&address, 0, sizeof address);
  if (family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in->sin_port = htons(static_cast<uint16_t>(port));
    size = sizeof *in;
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    in6->sin6_port = htons(static_cast<uint16_t>(port));
    size = sizeof *in6;
  }
  // Nonblocking, as libmicrohttpd's polling expects, and close-on-exec, so child processes do not
  // inherit the port.
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    // Makes sure errno is nonzero when socket fails, because callers read errno as the error.
    errno = errno ? errno : EAFNOSUPPORT;
    return -1;
  }
  // The port is the agent's alone: no SO_REUSEPORT, which would let a second agent share it
  // and take half the requests. SO_REUSEADDR only lets a restart bind past TIME_WAIT.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // V6ONLY keeps the IPv6 socket from also taking IPv4, which the IPv4 socket already listens on.
  if (family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
  // getsockname writes back the real address, so a requested port 0 becomes the port the kernel
  // picked.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 128) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // errno is saved because close may change it before the caller reads it.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int PortOf(const sockaddr_storage& address) {
  return ntohs(address.ss_family == AF_INET
                   ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                   : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

// Errors meaning the host has no IPv6 loopback. The server then listens on IPv4 alone instead of
// failing.
bool NoIpv6(int error) {
  return error == EAFNOSUPPORT || error == EADDRNOTAVAIL || error == EPROTONOSUPPORT;
}

}  // namespace

int LoopbackServer::Start(int port) {
  // The server can be started only once; a second call throws.
  if (!families_.empty()) throw std::logic_error("the server has been started already");
  // Two descriptors per connection plus headroom: with 500 connections the soft limit is raised to
  // 1256.
  RaiseDescriptorLimit(limits_.connections * 2 + 256);
  // Both families on one port: with port 0 the port IPv4 got may be taken on IPv6; try anew.
  for (int attempt = 0; attempt < 20 && families_.empty(); ++attempt) {
    auto v4 = std::make_unique<Family>();
    v4->socket = ListenOn(AF_INET, port, v4->address, v4->size);
    if (v4->socket < 0) {
      // An IPv4 failure throws at once, since there is no other family to fall back on.
      throw ListenError(errno, fmt::format("127.0.0.1:{}", port));
    }
    const int got = PortOf(v4->address);
    auto v6 = std::make_unique<Family>();
    v6->socket = ListenOn(AF_INET6, got, v6->address, v6->size);
    // errno is saved before the push_back below, which could change it.
    const int error = errno;
    families_.push_back(std::move(v4));
    if (v6->socket >= 0) {
      families_.push_back(std::move(v6));
      break;
    }
    if (NoIpv6(error)) break;
    // The port IPv4 got is taken on IPv6. With port 0 the IPv4 socket is closed and a new port is
    // tried; with a fixed port this is an error.
    close(families_.front()->socket);
    families_.clear();
    if (port != 0) {
      throw ListenError(error, fmt::format("[::1]:{}", port));
    }
  }
  if (families_.empty()) {
    // Reached only when all 20 tries with port 0 hit a taken IPv6 port.
    throw ListenError(EADDRINUSE, "127.0.0.1 and [::1]");
  }

  // Closes an upgraded socket by handing it back to libmicrohttpd through its upgrade handle.
  sockets_ = std::make_unique<SocketStreams>([](void* handle) {
    MHD_upgrade_action(static_cast<MHD_UpgradeResponseHandle*>(handle), MHD_UPGRADE_ACTION_CLOSE);
  });
  // Workers and the beat start before any daemon, so the first dispatched request already has a
  // worker to run it.
  for (size_t i = 0; i < limits_.workers; ++i)
    workers_.emplace_back([this] {
      NameThisThread("http-worker");
      Work();
    });
  beat_ = std::thread([this] {
    NameThisThread("stream-beat");
    Beat();
  });
  for (auto& family : families_) {
    family->server = this;
    family->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
            MHD_ALLOW_UPGRADE,
        0, &Callbacks::Accept, family.get(), &Callbacks::Access, this, MHD_OPTION_LISTEN_SOCKET,
        family->socket, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits_.connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(limits_.connections_per_client),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.connection_memory,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits_.idle_seconds),
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, this, MHD_OPTION_UNESCAPE_CALLBACK,
        &UnescapeQuery, nullptr, MHD_OPTION_END);
    if (!family->daemon) {
      // Stop joins the threads already started and closes each socket, including one whose daemon
      // failed to start.
      Stop();
      throw ListenError(EIO, fmt::format("127.0.0.1:{}", port));
    }
  }
  // The IPv4 port is returned; the IPv6 socket, when there is one, listens on the same port.
  return PortOf(families_.front()->address);
}

void LoopbackServer::Dispatch(MHD_Connection* connection, Exchange& exchange) {
  // The job keeps a pointer into the exchange, not a copy, and reads the request through it on a
  // worker.
  HttpRequest* request = &exchange.request;
  auto job = [this, connection, request] {
    HttpResponse response;
    try {
      handler_(*request, response);
    } catch (const std::exception& error) {
      Note(std::string("A request failed: ") + error.what());
      // The response is reset, so anything the handler set before it threw is not sent with the
      // 500.
      response = HttpResponse{};
      response.Plain(500, std::string("The agent could not answer: ") + error.what());
    }
    Answer(connection, response, true);
  };
  {
    std::unique_lock lock(jobs_mutex_);
    if (!jobs_closed_) {
      // The route runs on a worker; the connection waits suspended for its answer.
      MHD_suspend_connection(connection);
      jobs_.push_back(std::move(job));
      lock.unlock();
      jobs_ready_.notify_one();
      return;
    }
  }
  // Once the queue is closed the 503 is answered directly, without suspending, so from_worker is
  // false.
  HttpResponse response;
  response.Plain(503, "The agent is stopping.");
  Answer(connection, response, false);
}

MHD_Response* LoopbackServer::MakeResponse(MHD_Connection* connection, HttpResponse& response) {
  MHD_Response* made = nullptr;
  // Answers come in three kinds: a WebSocket handshake, a stream sent in 4096-byte blocks, and a
  // plain body.
  if (response.stream && !response.websocket_accept.empty()) {
    made = MHD_create_response_for_upgrade(&Callbacks::Upgraded, this);
    if (!made) return nullptr;
    {
      std::lock_guard lock(upgrades_mutex_);
      // The stream waits here under its connection until Upgraded takes it, or Completed drops it.
      upgrades_[connection] = response.stream;
    }
    response.status = 101;
    MHD_add_response_header(made, "Upgrade", "websocket");
    MHD_add_response_header(made, "Sec-WebSocket-Accept", response.websocket_accept.c_str());
    // The handshake gets only the common headers; unlike other answers, its own headers and
    // content type are not added.
    for (const auto& [name, value] : kCommonHeaders) MHD_add_response_header(made, name, value);
    return made;
  }
  if (response.stream) {
    auto slot = std::make_shared<StreamSlot>();
    slot->server = this;
    slot->connection = connection;
    slot->stream = response.stream;
    made = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &Callbacks::StreamRead,
                                             new std::shared_ptr<StreamSlot>(slot),
                                             &Callbacks::StreamFree);
    if (!made) return nullptr;
    {
      std::lock_guard lock(streams_mutex_);
      // Adding to streams_ and notifying lets Beat start its timer for this stream.
      streams_.insert(slot);
    }
    streams_changed_.notify_all();
    std::weak_ptr<StreamSlot> weak = slot;
    // The wake holds only a weak pointer, so a wake after the slot is gone does nothing.
    slot->stream->Start([weak] {
      if (auto alive = weak.lock()) alive->Wake();
    });
  } else {
    // MUST_COPY lets the response's body go away once the answer is queued.
    made = MHD_create_response_from_buffer(response.body.size(), response.body.data(),
                                           MHD_RESPMEM_MUST_COPY);
    if (!made) return nullptr;
  }
  // A 304 carries no body, so it gets no Content-Type.
  if (response.status != 304) {
    MHD_add_response_header(made, "Content-Type", response.content_type.c_str());
  }
  for (const auto& common : kCommonHeaders) {
    // An answer may set its own (a file the browser may keep sets its caching).
    const std::string name = Lower(common[0]);
    const bool own = std::any_of(response.headers.begin(), response.headers.end(),
                                 [&](const auto& header) { return Lower(header.first) == name; });
    // An answer's own header of the same name, in any case, replaces the common one: a file may
    // set its own Cache-Control.
    if (!own) MHD_add_response_header(made, common[0], common[1]);
  }
  for (const auto& [name, value] : response.headers) {
    MHD_add_response_header(made, name.c_str(), value.c_str());
  }
  return made;
}

// from_worker means Dispatch suspended the connection, so it is resumed here whether or not an
// answer was made.
void LoopbackServer::Answer(MHD_Connection* connection, HttpResponse& response, bool from_worker) {
  MHD_Response* made = MakeResponse(connection, response);
  if (made) {
    MHD_queue_response(connection, static_cast<unsigned>(response.status), made);
    // The response is destroyed right after it is queued; the queued connection goes on holding
    // it.
    MHD_destroy_response(made);
  }
  // Without an answer the connection is closed when it resumes.
  if (from_worker) MHD_resume_connection(connection);
}

void LoopbackServer::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(jobs_mutex_);
      jobs_ready_.wait(lock, [this] { return jobs_closed_ || !jobs_.empty(); });
      // A worker quits only when the queue is closed and empty, so jobs already queued still run
      // during Stop.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void LoopbackServer::WakeStreams() {
  std::vector<std::shared_ptr<StreamSlot>> slots;
  {
    std::lock_guard lock(streams_mutex_);
    // The slots are copied out so each Wake runs without streams_mutex_ held.
    slots.assign(streams_.begin(), streams_.end());
  }
  for (const auto& slot : slots) slot->Wake();
}

// While any stream is open, every beat_seconds this wakes all streams so each one's Take runs
// again, even with no news. With 15 seconds, a stream is asked at least every 15 seconds.
void LoopbackServer::Beat() {
  std::unique_lock lock(streams_mutex_);
  while (!stopping_) {
    streams_changed_.wait(lock, [this] { return stopping_ || !streams_.empty(); });
    if (stopping_) return;
    // This timed wait ends early only on stop, so a stream opened meanwhile does not restart the
    // period.
    streams_changed_.wait_for(lock, std::chrono::seconds(limits_.beat_seconds),
                              [this] { return stopping_.load(); });
    if (stopping_) return;
    lock.unlock();
    WakeStreams();
    lock.lock();
  }
}

void LoopbackServer::Stop() {
  // exchange makes Stop run once, even when Start's failure path and the destructor both call it.
  if (stopping_.exchange(true)) return;
  { std::lock_guard lock(streams_mutex_); }
  streams_changed_.notify_all();
  if (beat_.joinable()) beat_.join();
  // Streams end (they are not suspended again once stopping), and the workers answer what
  // they hold, so no connection is left suspended when the daemons stop.
  WakeStreams();
  {
    std::lock_guard lock(jobs_mutex_);
    jobs_closed_ = true;
  }
  jobs_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  // A second round reaches streams the workers' last answers just opened.
  WakeStreams();
  // Upgraded sockets go back to their daemon before it stops.
  if (sockets_) sockets_->Stop();
  for (auto& family : families_) {
    // A daemon closes the socket it was given.
    if (family->daemon) {
      MHD_stop_daemon(family->daemon);
    } else if (family->socket >= 0) {
      close(family->socket);
    }
    family->daemon = nullptr;
    family->socket = -1;
  }
  // Refusals still held are written out now, before the server is gone.
  refusals_.Flush();
}

}  // namespace tarnwick::web
