// A raw TCP connection to a loopback server, for requests no HTTP library would send:
// endless headers, bodies that never end, requests left half-written. Every read gives up
// after half a minute, so a server that never answers fails the test instead of hanging it.
#pragma once

#include <string>

namespace tarnwick::testing {

class RawConnection {
 public:
  // Connects to 127.0.0.1:port, or [::1]:port with `ipv6`; Connected() says whether it did.
  explicit RawConnection(int port, bool ipv6 = false);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // False once the server has closed or refused the connection.
  bool Send(const std::string& bytes);
  // Reads until the server closes, or `until` appears in what came; what came. A read that
  // waits half a minute ends it too, with TimedOut() set.
  std::string Read(const std::string& until = "");
  bool TimedOut() const { return timed_out_; }

 private:
  int fd_ = -1;
  bool timed_out_ = false;
};

// Whether something answers on [::1] at the port (the web host's second family).
bool ServesIpv6Loopback(int port);

}  // namespace tarnwick::testing
