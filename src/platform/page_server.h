// One page served over HTTP on 127.0.0.1 while the object lives, at an address nobody can
// guess and to this user's processes only. A renderer given this address works in an origin
// of its own that can reach no local file, as a page opened from a file could.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tarnwick {

class OnePageServer {
 public:
  // Starts serving `body` as `content_type`; Url() is "" when no loopback port could be had.
  OnePageServer(std::string body, std::string content_type);
  ~OnePageServer();
  OnePageServer(const OnePageServer&) = delete;
  OnePageServer& operator=(const OnePageServer&) = delete;

  // "http://127.0.0.1:PORT/TOKEN/page.html"; every other path answers 404.
  const std::string& Url() const { return url_; }
  // How many times the page itself was answered.
  int Served() const { return served_.load(); }

 private:
  void Serve();

  std::string body_;
  std::string content_type_;
  std::string path_;
  std::string url_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<int> served_{0};
  std::thread thread_;
};

}  // namespace tarnwick
