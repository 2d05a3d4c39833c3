// A one-page HTTP server on a loopback port: poll over the listener and the open
// connections, one request per connection.
#include "platform/page_server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/socket_owner.h"
#include "platform/thread_name.h"

namespace tarnwick {
namespace {

// Bounds on what a client can make the server hold.
constexpr std::size_t kMaxConnections = 16;
// A request whose head grows past this many bytes before its blank line is dropped without an
// answer.
constexpr std::size_t kMaxHeadBytes = 16384;

// Sixteen random bytes give a 32-character hex token. If getrandom fails, this returns "" and the
// constructor starts no server.
std::string RandomToken() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  std::string token;
  for (unsigned char byte : bytes) token += fmt::format("{:02x}", byte);
  return token;
}

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE. Any other failure, including the send
    // timeout set in Serve, ends the send silently.
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string Answer(int status, std::string_view reason, std::string_view type,
                   std::string_view body, bool head) {
  // Content-Length is the body's size even for HEAD, which sends only the head.
  std::string answer = fmt::format(
      "HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nCache-Control: no-store\r\n"
      "Connection: close\r\n\r\n",
      status, reason, type, body.size());
  if (!head) answer.append(body);
  return answer;
}

}  // namespace

OnePageServer::OnePageServer(std::string body, std::string content_type)
    : body_(std::move(body)), content_type_(std::move(content_type)) {
  const std::string token = RandomToken();
  // Any failure from here on returns with no thread running and with path_ and url_ not set; the
  // destructor then only closes what was opened.
  if (token.empty() || pipe2(wake_, O_CLOEXEC) != 0) return;
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return;
  // Port zero lets the system choose a free port, which getsockname reads back into address to
  // build the URL.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  // The random token in the path means only a client that was given url_ can name the page; any
  // other path gets 404.
  path_ = "/" + token + "/page.html";
  url_ = fmt::format("http://127.0.0.1:{}{}", ntohs(address.sin_port), path_);
  // The thread starts last, after listener_, wake_ and path_ are set, because Serve reads them.
  thread_ = std::thread([this] {
    NameThisThread("page-server");
    Serve();
  });
}

OnePageServer::~OnePageServer() {
  if (thread_.joinable()) {
    const char stop = 'x';
    // One byte on the wake pipe makes poll in Serve return and leave its loop; the write is
    // retried on EINTR.
    while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  for (int fd : {listener_, wake_[0], wake_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void OnePageServer::Serve() {
  sockaddr_in local{};
  socklen_t local_size = sizeof local;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &local_size);
  std::map<int, std::string> heads;  // open connections and what they sent so far
  for (;;) {
    // Rebuilt on each pass: slot 0 is the wake pipe, slot 1 the listener, and slots 2 onward the
    // open connections in fd order.
    std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& [fd, head] : heads) watched.push_back({fd, POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event on the wake pipe ends serving, even while requests are pending.
    if (watched[0].revents != 0) break;
    if (watched[1].revents != 0) {
      sockaddr_in peer{};
      socklen_t peer_size = sizeof peer;
      const int fd =
          accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC);
      // Only this user's own programs (the renderer) are served.
      const bool own =
          fd >= 0 && LoopbackPeerOwner(reinterpret_cast<sockaddr*>(&peer),
                                       reinterpret_cast<sockaddr*>(&local)) == geteuid();
      // Connections from another user, or beyond 16 open ones, are closed at once without an
      // answer.
      if (own && heads.size() < kMaxConnections) {
        // Reads happen only once poll says there is something; a reader that stops reading
        // the answer holds the server no longer than this.
        const timeval send_limit{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
        // An empty head registers the connection, which is polled from the next pass on.
        heads[fd];
      } else if (fd >= 0) {
        close(fd);
      }
    }
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      const int fd = watched[i].fd;
      std::string& head = heads[fd];
      char chunk[4096];
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      // An interrupted read is retried on a later pass, once poll reports the socket again.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || head.size() + static_cast<std::size_t>(got) > kMaxHeadBytes) {
        close(fd);
        heads.erase(fd);
        continue;
      }
      head.append(chunk, static_cast<std::size_t>(got));
      if (head.find("\r\n\r\n") == std::string::npos) continue;
      // "GET /TOKEN/page.html HTTP/1.1": the method and the exact path.
      const std::string_view line = std::string_view(head).substr(0, head.find("\r\n"));
      const bool is_head = line.starts_with("HEAD ");
      // The trailing space demands the exact path, so "GET /TOKEN/page.html?x HTTP/1.1" does not
      // match and gets 404.
      const std::string wanted = std::string(is_head ? "HEAD " : "GET ") + path_ + " ";
      if (line.starts_with(wanted)) {
        // served_ counts only 200 answers, HEAD ones included.
        ++served_;
        SendAll(fd, Answer(200, "OK", content_type_, body_, is_head));
      } else {
        SendAll(fd, Answer(404, "Not Found", "text/plain", "Not found.\n", is_head));
      }
      close(fd);
      heads.erase(fd);
    }
  }
  // Connections still open when the loop ends are closed without an answer.
  for (const auto& [fd, head] : heads) close(fd);
}

}  // namespace tarnwick
