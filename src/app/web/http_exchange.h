// One request to the web host and its answer, as plain values: what the routes read and
// write, apart from the server that carries them (loopback_server.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::web {

struct HttpRequest {
  std::string method;  // "GET", "POST" … (HEAD is served as GET)
  std::string path;    // decoded, without the query
  // Header values exactly as they arrived: nothing decoded, nothing cut.
  std::vector<std::pair<std::string, std::string>> headers;
  // The query's fields, decoded, in their order.
  std::vector<std::pair<std::string, std::string>> params;
  std::string body;

  // The first header of that name (any case), "" when none.
  std::string Header(std::string_view name) const;
  // The first field of that name.
  std::optional<std::string> Param(std::string_view name) const;
};

// An answer that goes on as long as it has news: the server asks Take for more whenever the
// stream's wake has been called (from any thread), and ends the answer at nullopt.
class ResponseStream {
 public:
  virtual ~ResponseStream() = default;
  // The server's thread, once, before the first Take: `wake` says that Take has more.
  virtual void Start(std::function<void()> wake) = 0;
  // The server's thread; must not block. "" when there is nothing yet.
  virtual std::optional<std::string> Take() = 0;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Set for an answer that streams; `body` is then unused.
  std::shared_ptr<ResponseStream> stream;
  // Set with `stream` for a stream carried over a WebSocket: the answer is the handshake
  // (101, with this Sec-WebSocket-Accept) and the stream's news goes out in text frames.
  std::string websocket_accept;

  void Plain(int code, const std::string& message) {
    status = code;
    content_type = "text/plain; charset=utf-8";
    body = message + "\n";
  }
};

}  // namespace tarnwick::web
