// Writing streams into upgraded sockets, and one epoll thread for what comes back.
#include "app/web/socket_streams.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "app/web/web_socket.h"
#include "platform/thread_name.h"

namespace tarnwick::web {

struct SocketStreams::Link {
  int fd = -1;
  void* handle = nullptr;
  std::shared_ptr<ResponseStream> stream;
  std::mutex mutex;
  std::string unsent;
  std::string received;
  bool writing = false;   // the epoll thread waits for room to write the rest
  bool finished = false;  // the stream has ended: its close frame is queued
  bool closed = false;
};

SocketStreams::SocketStreams(std::function<void(void* handle)> release)
    : release_(std::move(release)) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || wake_ < 0) {
    if (epoll_ >= 0) close(epoll_);
    if (wake_ >= 0) close(wake_);
    throw std::runtime_error("the web host cannot watch its streams (epoll)");
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wake_;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
  thread_ = std::thread([this] {
    NameThisThread("page-sockets");
    Run();
  });
}

SocketStreams::~SocketStreams() {
  Stop();
  close(epoll_);
  close(wake_);
}

void SocketStreams::Add(int fd, void* handle, std::shared_ptr<ResponseStream> stream,
                        std::string received) {
  auto link = std::make_shared<Link>();
  link->fd = fd;
  link->handle = handle;
  link->stream = std::move(stream);
  link->received = std::move(received);
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      release_(handle);
      return;
    }
    links_[fd] = link;
  }
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = fd;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  std::weak_ptr<Link> weak = link;
  link->stream->Start([this, weak] {
    if (auto alive = weak.lock()) Pump(alive);
  });
  Pump(link);
  if (!link->received.empty()) Read(link);
}

size_t SocketStreams::Count() const {
  std::lock_guard lock(mutex_);
  return links_.size();
}

void SocketStreams::Pump(const std::shared_ptr<Link>& link) {
  std::lock_guard lock(link->mutex);
  if (link->closed || link->finished) return;
  for (;;) {
    std::optional<std::string> next = link->stream->Take();
    if (!next) {
      // The stream has ended: the page is told with a close frame and closes its side, which
      // the epoll thread sees.
      link->finished = true;
      link->unsent += WebSocketFrame(WebSocketOpcode::kClose, std::string("\x03\xe8", 2));
      break;
    }
    if (next->empty()) break;
    link->unsent += WebSocketFrame(WebSocketOpcode::kText, *next);
  }
  Flush(*link);
}

void SocketStreams::Flush(Link& link) {
  while (!link.unsent.empty()) {
    const ssize_t sent = send(link.fd, link.unsent.data(), link.unsent.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      link.unsent.erase(0, static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The page has gone: the epoll thread sees the socket close.
    link.unsent.clear();
    shutdown(link.fd, SHUT_RDWR);
    return;
  }
  if (link.unsent.size() > kMaxUnsent) {
    // A page that does not read is taken as gone; it reconnects from what it has seen.
    link.unsent.clear();
    shutdown(link.fd, SHUT_RDWR);
    return;
  }
  const bool writing = !link.unsent.empty();
  if (writing == link.writing) return;
  link.writing = writing;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP | (writing ? static_cast<uint32_t>(EPOLLOUT) : 0U);
  event.data.fd = link.fd;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, link.fd, &event);
}

void SocketStreams::Read(const std::shared_ptr<Link>& link) {
  bool gone = false;
  {
    std::lock_guard lock(link->mutex);
    if (link->closed) return;
    char buffer[4096];
    for (;;) {
      const ssize_t got = recv(link->fd, buffer, sizeof buffer, 0);
      if (got > 0) {
        link->received.append(buffer, static_cast<size_t>(got));
        if (link->received.size() > 2 * kMaxReceived) break;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      gone = true;
      break;
    }
    try {
      while (auto message = TakeWebSocketFrame(link->received, kMaxReceived)) {
        if (message->opcode == WebSocketOpcode::kClose) {
          // The page closes: its close is answered, and the socket goes.
          if (!link->finished) {
            link->unsent += WebSocketFrame(WebSocketOpcode::kClose, message->payload.substr(0, 2));
          }
          Flush(*link);
          gone = true;
          break;
        }
        if (message->opcode == WebSocketOpcode::kPing) {
          link->unsent += WebSocketFrame(WebSocketOpcode::kPong, message->payload);
          Flush(*link);
        }
        // The page sends nothing else the stream needs: its actions go to the command route.
      }
    } catch (const std::exception&) {
      gone = true;
    }
  }
  if (gone) Close(link);
}

void SocketStreams::Close(const std::shared_ptr<Link>& link) {
  std::shared_ptr<ResponseStream> stream;
  {
    std::lock_guard lock(link->mutex);
    if (link->closed) return;
    link->closed = true;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, link->fd, nullptr);
    stream = std::move(link->stream);
  }
  {
    std::lock_guard lock(mutex_);
    links_.erase(link->fd);
  }
  // The stream goes now (its page is gone): its control may become idle.
  stream.reset();
  release_(link->handle);
}

void SocketStreams::Run() {
  std::vector<epoll_event> events(64);
  for (;;) {
    const int count = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < count; ++i) {
      const int fd = events[static_cast<size_t>(i)].data.fd;
      const uint32_t what = events[static_cast<size_t>(i)].events;
      if (fd == wake_) {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        continue;
      }
      std::shared_ptr<Link> link;
      {
        std::lock_guard lock(mutex_);
        auto it = links_.find(fd);
        if (it == links_.end()) continue;
        link = it->second;
      }
      if (what & EPOLLOUT) {
        std::lock_guard lock(link->mutex);
        if (!link->closed) Flush(*link);
      }
      if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Read(link);
      if (what & (EPOLLHUP | EPOLLERR)) Close(link);
    }
  }
}

void SocketStreams::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  eventfd_write(wake_, 1);
  if (thread_.joinable()) thread_.join();
  std::map<int, std::shared_ptr<Link>> links;
  {
    std::lock_guard lock(mutex_);
    links = links_;
  }
  for (auto& [fd, link] : links) {
    // What the stream still has (its end, as the server stops) goes out before the socket.
    Pump(link);
    Close(link);
  }
}

}  // namespace tarnwick::web
