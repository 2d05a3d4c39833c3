// The HTTP client port: one synchronous request and its answer. The exchanges with the
// provider's server go through it; tests and the sandbox talk to a real server on loopback.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/answer_gate.h"

namespace tarnwick {

enum class HttpMethod { kGet, kPost };

struct HttpHeader {
  std::string name;
  std::string value;
};

// Built as HttpClientRequest::Post(url, body).WithHeader(...).WithSource(...).
struct HttpClientRequest {
  static HttpClientRequest Get(std::string url) {
    HttpClientRequest request;
    request.url = std::move(url);
    return request;
  }
  static HttpClientRequest Post(std::string url, std::string body) {
    HttpClientRequest request;
    request.method = HttpMethod::kPost;
    request.url = std::move(url);
    request.body = std::move(body);
    return request;
  }
  HttpClientRequest& WithHeader(std::string name, std::string value) {
    headers.push_back({std::move(name), std::move(value)});
    return *this;
  }
  HttpClientRequest& WithSource(std::string name) {
    source = std::move(name);
    return *this;
  }
  // Marks a GET whose address holds a password (a POST is always taken to hold one).
  HttpClientRequest& WithPassword() {
    carries_password = true;
    return *this;
  }

  HttpMethod method = HttpMethod::kGet;
  std::string url;
  // Sent as given. The client adds no Content-Type of its own: a body without one in this
  // list goes out without one.
  std::vector<HttpHeader> headers;
  std::string body;
  // Names the exchange in a failure's source ("Tarnwick/Login.asp"); "HttpClient" when empty.
  std::string source;
  // A request that carries a password follows a redirect only to its own scheme, host and
  // port. Every POST counts as one: its body is the envelope with the login in it.
  bool carries_password = false;
};

struct HttpClientResponse {
  // Kept for diagnostics; the exchanges judge an answer by its document, never by its status.
  long status = 0;
  // The Content-Type header as sent, "" when there was none.
  std::string content_type;
  // The body's bytes as they arrived, in whatever encoding the server chose.
  std::string body;
  // The part of the workstation's answer budget a large body holds (none for a small one or
  // a client without a gate): kept while the body is read, let go once what was needed of
  // it has been taken out.
  std::shared_ptr<AnswerGate::Share> share;
};

// A synchronous HTTP client. Send returns when the whole answer has arrived, whatever its
// status; a transport failure (no connection, time-out, dropped connection, oversize answer,
// refused certificate) raises ControlError with one of the numbers below, a description a
// person can act on ("connection refused by host:port") and the request's source.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpClientResponse Send(const HttpClientRequest& request) = 0;
};

struct HttpClientOptions {
  std::chrono::milliseconds connect_timeout{15'000};
  // The whole exchange, connection included.
  std::chrono::milliseconds total_timeout{120'000};
  long max_redirects = 5;
  std::size_t max_answer_bytes = std::size_t{32} << 20;
  // The owner's stop token (a control's): once it is stopped, a transfer under way stops
  // within a fraction of a second and Send raises ControlClosing, as does every later Send.
  std::stop_token stop = {};
  // The workstation's answer budget: a body growing past AnswerGate::kFreeBytes waits there
  // for a share of its announced size (the cap when none is announced) before more is taken
  // in. Waiting ends like a transfer when the owner is closing.
  AnswerGate* gate = nullptr;
  // A body holding a share must keep coming: one that brings fewer than
  // `share_low_speed_bytes` a second over `share_low_speed_time` is stopped (kErrHttpTimeout)
  // and gives its share back, so a server trickling its answer cannot keep the other
  // controls' answers waiting for the whole time-out.
  std::size_t share_low_speed_bytes = std::size_t{16} << 10;
  std::chrono::milliseconds share_low_speed_time{15'000};
  // A PEM file of the certificate authorities a provider's certificate must chain to, in
  // place of the system's; empty: the system's.
  std::string ca_file = {};
};

// The libcurl client: TLS peers verified, http and https only (redirects too). A redirect
// from https to http is never followed; one that would carry a password to another scheme,
// host or port is refused with kErrHttpRedirect. Thread-safe: every Send uses a handle of its
// own.
std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpClientOptions& options = {});

// The source of a failure when the request names none.
inline constexpr const char* kHttpClientSource = "HttpClient";

// Failure numbers: the HRESULTs the workstation's own HTTP component reported for the same
// conditions, so an error report reads as it always did.
// 0x800C0005 INET_E_RESOURCE_NOT_FOUND: "cannot find the server <host>".
inline constexpr long kErrHttpServerNotFound = -2146697211;
// 0x800C0004 INET_E_CANNOT_CONNECT: "connection refused by <host>", "cannot reach <host>".
inline constexpr long kErrHttpCannotConnect = -2146697212;
// 0x800C000B INET_E_CONNECTION_TIMEOUT: "no answer from <host> within N s".
inline constexpr long kErrHttpTimeout = -2146697205;
// 0x800C0008 INET_E_DOWNLOAD_FAILURE: "the connection to <host> was dropped".
inline constexpr long kErrHttpDropped = -2146697208;
// 0x800C0002 INET_E_INVALID_URL: "the address <url> is not valid".
inline constexpr long kErrHttpInvalidUrl = -2146697214;
// 0x800C000E INET_E_SECURITY_PROBLEM: "the server <host> could not prove its identity".
inline constexpr long kErrHttpSecurity = -2146697202;
// 0x800C0014 INET_E_REDIRECT_FAILED: "too many redirections from <host>", or a redirect
// that is not followed ("<host> sent the request on to <other host>, which is not followed").
inline constexpr long kErrHttpRedirect = -2146697196;
// 0x8007000E E_OUTOFMEMORY: "the answer from <host> is too large".
inline constexpr long kErrHttpTooLarge = -2147024882;
// 0x80004005 E_FAIL: any other transport failure, with libcurl's own words.
inline constexpr long kErrHttpFailed = -2147467259;

}  // namespace tarnwick
