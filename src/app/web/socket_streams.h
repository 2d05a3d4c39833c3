// Streams carried over upgraded sockets (WebSockets). A stream's news is written by the thread
// that brings it (a control's own, as it publishes) straight into the socket; one thread waits
// on every socket at once, for what a page sends, for its going, and for the rest of a write
// the socket could not take at once. While nothing arrives, nothing here wakes: a page that
// goes shows at once as its socket closing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/web/http_exchange.h"

namespace tarnwick::web {

class SocketStreams {
 public:
  // `release` hands a socket back to the server once the stream is done with it; it is called
  // once per socket, from any thread, and must not block.
  explicit SocketStreams(std::function<void(void* handle)> release);
  ~SocketStreams();
  SocketStreams(const SocketStreams&) = delete;
  SocketStreams& operator=(const SocketStreams&) = delete;

  // Takes over a socket the server has upgraded: `stream`'s news goes out in text frames from
  // now on. `received` holds what the server read past the handshake. `handle` is given back
  // to `release`.
  void Add(int fd, void* handle, std::shared_ptr<ResponseStream> stream, std::string received);
  // Sockets open.
  size_t Count() const;
  // Ends every stream and releases every socket; nothing is taken after.
  void Stop();

  // What one socket may hold unsent before its page counts as gone (it reconnects and is sent
  // what it missed), and the longest frame a page may send.
  static constexpr size_t kMaxUnsent = 16 * 1024 * 1024;
  static constexpr size_t kMaxReceived = 4096;

 private:
  struct Link;
  void Run();
  void Pump(const std::shared_ptr<Link>& link);
  // Writes what the socket takes of the link's pending bytes; link's lock held.
  void Flush(Link& link);
  void Read(const std::shared_ptr<Link>& link);
  void Close(const std::shared_ptr<Link>& link);

  std::function<void(void*)> release_;
  int epoll_ = -1;
  int wake_ = -1;
  mutable std::mutex mutex_;
  std::map<int, std::shared_ptr<Link>> links_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace tarnwick::web
