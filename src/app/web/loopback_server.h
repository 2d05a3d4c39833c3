// The HTTP server under the web host: libmicrohttpd on 127.0.0.1 and [::1], one event-driven
// (epoll) polling thread per family that reads and writes every connection, a few workers
// that run the routes, and a bound on everything a client can make it hold: header bytes and
// count (the connection's memory), body bytes chunked or not, connections in total and per
// client, idle time, and streams that wait without a thread. Only the workstation user's own
// processes are served: the owner of each connecting socket is looked up in the kernel's
// socket table before anything of it is read.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/web/http_exchange.h"
#include "app/web/refusal_log.h"
#include "app/web/socket_streams.h"

struct MHD_Daemon;
struct MHD_Connection;
struct MHD_Response;

namespace tarnwick::web {

struct ServerLimits {
  size_t body_bytes = 64 * 1024;
  // What one connection may hold for its request line, headers and answer buffer.
  size_t connection_memory = 32 * 1024;
  unsigned connections = 600;
  unsigned connections_per_client = 400;
  // Seconds a connection may stay silent (an idle event stream gets a comment sooner).
  unsigned idle_seconds = 15;
  // While a stream is open, every stream is asked for news this often (its keep-alive).
  unsigned beat_seconds = 4;
  size_t workers = 4;
};

// A listening address that could not be had, with the errno of its bind (EADDRINUSE: the
// port is held).
struct ListenError : std::system_error {
  ListenError(int error, std::string where)
      : std::system_error(error, std::generic_category(), where), address(std::move(where)) {}
  std::string address;  // "127.0.0.1:8470", "[::1]:8470"
};

class LoopbackServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

  // Serves the processes of `owner` only; `note` takes lines for the agent's console.
  LoopbackServer(Handler handler, ServerLimits limits, std::function<void(const std::string&)> note,
                 uid_t owner);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Listens on 127.0.0.1:port and, where the machine has IPv6, [::1]:port (port 0: one free
  // on both). Throws ListenError.
  int Start(int port);
  // Whether [::1] is served too (else only 127.0.0.1).
  bool ServesIpv6() const { return families_.size() > 1; }
  // Asks every open stream for news (a keep-alive beat). A thread does it every beat while a
  // stream is open, and sleeps while none is.
  void WakeStreams();
  // Ends the streams, lets the workers finish and closes every connection.
  void Stop();

 private:
  struct Family;
  struct Exchange;
  struct StreamSlot;

  // libmicrohttpd's callbacks.
  struct Callbacks;
  friend struct Callbacks;

  void Dispatch(MHD_Connection* connection, Exchange& exchange);
  void Answer(MHD_Connection* connection, HttpResponse& response, bool from_worker);
  MHD_Response* MakeResponse(MHD_Connection* connection, HttpResponse& response);
  void Work();
  void Beat();
  void Note(const std::string& line) const;

  Handler handler_;
  ServerLimits limits_;
  std::function<void(const std::string&)> note_;
  uid_t owner_;
  RefusalLog refusals_;
  std::vector<std::unique_ptr<Family>> families_;
  std::atomic<bool> stopping_{false};

  std::mutex jobs_mutex_;
  std::condition_variable jobs_ready_;
  std::deque<std::function<void()>> jobs_;
  bool jobs_closed_ = false;
  std::vector<std::thread> workers_;

  // Streams over WebSockets, and those whose handshake is on its way (by connection).
  std::unique_ptr<SocketStreams> sockets_;
  std::mutex upgrades_mutex_;
  std::map<MHD_Connection*, std::shared_ptr<ResponseStream>> upgrades_;

  std::mutex streams_mutex_;
  std::condition_variable streams_changed_;
  std::set<std::shared_ptr<StreamSlot>> streams_;
  std::thread beat_;
};

}  // namespace tarnwick::web
