// The HTTP client on libcurl: bounded waits, bounded answers, verified TLS, and transport
// failures turned into errors a person can read.
#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>

#include "platform/http_client.h"
#include "platform/redirect_policy.h"
#include "support/control_closing.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

// libcurl's global state is set up once per process and kept until exit: tearing it down
// while another thread may still send is the one thing its documentation forbids.
void EnsureCurlStarted() {
  static std::once_flag once;
  static CURLcode started = CURLE_OK;
  std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (started != CURLE_OK) {
    throw ControlError(
        kErrHttpFailed,
        fmt::format("the HTTP library could not start: {}", curl_easy_strerror(started)),
        kHttpClientSource);
  }
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// "host" or "host:port" (the port only when the address names one), for messages; the whole
// address when it cannot be taken apart.
std::string HostOf(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return url;
  std::string host = url;
  char* text = nullptr;
  if (curl_url_get(parts.get(), CURLUPART_HOST, &text, 0) == CURLUE_OK) {
    host = text;
    curl_free(text);
  }
  if (curl_url_get(parts.get(), CURLUPART_PORT, &text, 0) == CURLUE_OK) {
    host += ':';
    host += text;
    curl_free(text);
  }
  return host;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Collects the body up to the cap; past it the transfer is stopped, not the process.
struct BodySink {
  std::string* body = nullptr;
  std::size_t cap = 0;
  CURL* curl = nullptr;
  AnswerGate* gate = nullptr;
  std::stop_token stop;
  std::shared_ptr<AnswerGate::Share>* share = nullptr;
  bool too_large = false;
  // While a share is held: the least bytes a second, over windows of `low_speed_time`, and
  // where the window now running began.
  std::size_t low_speed_bytes = 0;
  std::chrono::milliseconds low_speed_time{0};
  std::chrono::steady_clock::time_point window_start;
  std::size_t window_bytes = 0;
  bool too_slow = false;
};

// A body past the free allowance waits for its share of the workstation's budget, sized as
// announced (or at the cap), and is then given its whole room at once. False when the owner
// closed meanwhile.
bool TakeShare(BodySink& sink) {
  curl_off_t announced = -1;
  curl_easy_getinfo(sink.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  const std::size_t bytes =
      announced > 0 ? std::min(static_cast<std::size_t>(announced), sink.cap) : sink.cap;
  const std::stop_token stop = sink.stop;
  AnswerGate::Share share = sink.gate->Acquire(bytes, [stop] { return stop.stop_requested(); });
  if (!share) return false;
  *sink.share = std::make_shared<AnswerGate::Share>(std::move(share));
  if (announced > 0) sink.body->reserve(bytes);
  sink.window_start = std::chrono::steady_clock::now();
  sink.window_bytes = sink.body->size();
  return true;
}

// True when a body holding a share came too slowly over the window just ended; a window
// that brought enough starts the next.
bool TooSlow(BodySink& sink) {
  if (!*sink.share || sink.low_speed_time.count() <= 0) return false;
  const auto now = std::chrono::steady_clock::now();
  const auto window = now - sink.window_start;
  if (window < sink.low_speed_time) return false;
  const auto wanted =
      static_cast<double>(sink.low_speed_bytes) * std::chrono::duration<double>(window).count();
  if (static_cast<double>(sink.body->size() - sink.window_bytes) < wanted) return true;
  sink.window_start = now;
  sink.window_bytes = sink.body->size();
  return false;
}

// libcurl asks this several times a second, however slow the server: a transfer stops here
// when its owner is closing, or when it holds a share and comes too slowly.
int CheckProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<BodySink*>(user);
  if (sink->stop.stop_requested()) return 1;
  if (TooSlow(*sink)) {
    sink->too_slow = true;
    return 1;
  }
  return 0;
}

// The address each hop connected to: a hop a server elsewhere sent on, by a name that
// resolves to this computer, is stopped before its request is sent.
struct PeerGuard {
  bool refuse_loopback = false;
  std::string refused;  // the address a hop was stopped at
};

int CheckPeer(void* user, char* peer, char*, int, int) {
  auto* guard = static_cast<PeerGuard*>(user);
  if (guard->refuse_loopback && peer != nullptr && IsLoopbackHost(peer)) {
    guard->refused = peer;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->cap) {
    sink->too_large = true;
    return 0;
  }
  if (sink->gate != nullptr && !*sink->share &&
      sink->body->size() + bytes > AnswerGate::kFreeBytes && !TakeShare(*sink)) {
    return 0;
  }
  sink->body->append(data, bytes);
  return bytes;
}

// The address without its query: a query may carry a password, and messages end up in
// message boxes and the activity log.
std::string WithoutQuery(const std::string& url) {
  return url.substr(0, url.find('?'));
}

std::string Seconds(std::chrono::milliseconds duration) {
  return fmt::format("{:g} s", static_cast<double>(duration.count()) / 1000.0);
}

// Handles the client has used, kept for the next exchanges: a handle keeps its open
// connections, its TLS sessions and the CA store it loaded, so that an exchange with a provider
// it spoke to before costs no new connection and no reloading of the CA bundle. Every exchange
// starts from a handle reset to no options, so nothing of one request's setup reaches another.
class HandlePool {
 public:
  using Handle = std::unique_ptr<CURL, EasyDeleter>;

  Handle Take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        Handle handle = std::move(idle_.back());
        idle_.pop_back();
        return handle;
      }
    }
    return Handle(curl_easy_init());
  }
  // A handle whose exchange ended (well or not); beyond a few idle ones it is closed.
  void Give(Handle handle) {
    if (!handle) return;
    // Nothing of the ended exchange stays set (its buffers and callbacks are gone).
    curl_easy_reset(handle.get());
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(handle));
  }

 private:
  static constexpr std::size_t kMaxIdle = 4;
  std::mutex mutex_;
  std::vector<Handle> idle_;
};

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(const HttpClientOptions& options) : options_(options) {
    EnsureCurlStarted();
  }

  HttpClientResponse Send(const HttpClientRequest& request) override;

 private:
  // Puts the handle back in the pool when the exchange ends, however it ends.
  struct Lease {
    HandlePool& pool;
    HandlePool::Handle handle;
    ~Lease() { pool.Give(std::move(handle)); }
  };

  [[noreturn]] void Fail(CURL* handle, CURLcode code, const BodySink& sink, const std::string& url,
                         const std::string& source, const char* detail) const;

  HttpClientOptions options_;
  HandlePool pool_;
};

HttpClientResponse CurlHttpClient::Send(const HttpClientRequest& request) {
  const std::string source = request.source.empty() ? kHttpClientSource : request.source;
  if (options_.stop.stop_requested()) throw ControlClosing();
  Lease lease{pool_, pool_.Take()};
  if (!lease.handle) {
    throw ControlError(kErrHttpFailed, "the HTTP library has no memory left", source);
  }
  CURL* curl = lease.handle.get();

  HttpClientResponse response;
  BodySink sink;
  sink.body = &response.body;
  sink.cap = options_.max_answer_bytes;
  sink.curl = curl;
  sink.gate = options_.gate;
  sink.stop = options_.stop;
  sink.share = &response.share;
  sink.low_speed_bytes = options_.share_low_speed_bytes;
  sink.low_speed_time = options_.share_low_speed_time;
  char detail[CURL_ERROR_SIZE] = {};

  // Headers as the caller gave them. libcurl would add a form Content-Type to every POST and
  // an "Expect: 100-continue" to large ones; empty entries switch both off unless given.
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto add_header = [&headers, &source](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) throw ControlError(kErrHttpFailed, "the HTTP library has no memory left", source);
    (void)headers.release();
    headers.reset(grown);
  };
  bool has_content_type = false;
  bool has_expect = false;
  for (const HttpHeader& header : request.headers) {
    has_content_type |= curl_strequal(header.name.c_str(), "Content-Type") != 0;
    has_expect |= curl_strequal(header.name.c_str(), "Expect") != 0;
    // "Name;" is libcurl's spelling of a header sent with an empty value.
    add_header(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  if (!has_content_type) add_header("Content-Type:");
  if (!has_expect) add_header("Expect:");

  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarnwick/" TARNWICK_REVISION);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, hop by hop, so that each target can be judged first.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options_.connect_timeout.count()));
  // An announced length over the cap is refused before any byte is read.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(options_.max_answer_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);

  PeerGuard peer_guard;
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &CheckPeer);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &peer_guard);

  const bool carries_password = request.carries_password || request.method == HttpMethod::kPost;
  const auto deadline = std::chrono::steady_clock::now() + options_.total_timeout;
  std::string url = request.url;
  bool post = request.method == HttpMethod::kPost;
  for (long hop = 0;; ++hop) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (post) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    } else {
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    // The time-out covers the whole exchange, every hop together.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(left.count())));
    response.body.clear();
    sink.window_start = std::chrono::steady_clock::now();
    sink.window_bytes = 0;

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK && !peer_guard.refused.empty()) {
      throw ControlError(kErrHttpRedirect,
                         fmt::format("a server elsewhere sent the request on to {}, an address "
                                     "of this computer ({}), which is not followed; check the "
                                     "server address with the provider",
                                     HostOf(url), peer_guard.refused),
                         source);
    }
    if (code != CURLE_OK) Fail(curl, code, sink, url, source, detail);
    if (hop == 0) {
      // A server on this computer (a local test server) may send its requests on to itself.
      char* peer = nullptr;
      peer_guard.refuse_loopback =
          curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &peer) != CURLE_OK || peer == nullptr ||
          !IsLoopbackHost(peer);
    }

    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char* target = nullptr;
    if (!IsRedirect(response.status) ||
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target) {
      break;
    }
    if (hop >= options_.max_redirects) {
      throw ControlError(kErrHttpRedirect,
                         fmt::format("too many redirections from {}", HostOf(url)), source);
    }
    if (auto refusal = RedirectRefusal(url, target, carries_password)) {
      throw ControlError(kErrHttpRedirect,
                         fmt::format("{} sent the request on to {}, which is not followed: {}; "
                                     "check the server address with the provider",
                                     HostOf(url), WithoutQuery(target), *refusal),
                         source);
    }
    // As browsers do: 303 always, and 301/302 after a POST, continue as a GET; 307 and 308
    // send the same request again.
    if (response.status == 303 || ((response.status == 301 || response.status == 302) && post)) {
      post = false;
    }
    url = target;
  }

  char* content_type = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type) {
    response.content_type = content_type;
  }
  return response;
}

void CurlHttpClient::Fail(CURL* curl, CURLcode code, const BodySink& sink, const std::string& url,
                          const std::string& source, const char* detail) const {
  const std::string host = HostOf(url);
  if ((code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_WRITE_ERROR) &&
      options_.stop.stop_requested()) {
    throw ControlClosing();
  }
  if (sink.too_slow) {
    // The share goes back with the failed answer, to the controls waiting for it.
    throw ControlError(
        kErrHttpTimeout,
        fmt::format("the answer from {} came too slowly (under {} KB a second for {}) and was "
                    "stopped, so that other answers are not kept waiting; the next try is "
                    "made as usual, and if this keeps happening tell the provider",
                    host, options_.share_low_speed_bytes >> 10,
                    Seconds(options_.share_low_speed_time)),
        source);
  }
  const std::string why = detail[0] != '\0' ? detail : curl_easy_strerror(code);
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    throw ControlError(kErrHttpTooLarge, fmt::format("the answer from {} is too large", host),
                       source);
  }
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      throw ControlError(kErrHttpServerNotFound, fmt::format("cannot find the server {}", host),
                         source);
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
      throw ControlError(kErrHttpCannotConnect,
                         os_error == ECONNREFUSED ? fmt::format("connection refused by {}", host)
                                                  : fmt::format("cannot reach {} ({})", host, why),
                         source);
    }
    case CURLE_OPERATION_TIMEDOUT: {
      // Before the connection stood, the connect limit was the one that ran out.
      curl_off_t connected = 0;
      curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      const auto limit = connected == 0 ? std::min(options_.connect_timeout, options_.total_timeout)
                                        : options_.total_timeout;
      throw ControlError(kErrHttpTimeout,
                         fmt::format("no answer from {} within {}", host, Seconds(limit)), source);
    }
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      throw ControlError(kErrHttpDropped, fmt::format("the connection to {} was dropped", host),
                         source);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      throw ControlError(kErrHttpSecurity,
                         fmt::format("the server {} could not prove its identity ({})", host, why),
                         source);
    case CURLE_TOO_MANY_REDIRECTS:
      throw ControlError(kErrHttpRedirect, fmt::format("too many redirections from {}", host),
                         source);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      throw ControlError(kErrHttpInvalidUrl,
                         fmt::format("the address {} is not valid", WithoutQuery(url)), source);
    default:
      throw ControlError(kErrHttpFailed, fmt::format("the exchange with {} failed: {}", host, why),
                         source);
  }
}

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpClientOptions& options) {
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace tarnwick
