// The sandbox provider: a small reference implementation of the provider's server on
// 127.0.0.1, for tests (in-process, ephemeral port) and for the demo (its own process).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/sandbox/sandbox_data.h"
#include "app/sandbox/sandbox_faults.h"
#include "app/sandbox/sandbox_state.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tarnwick::sandbox {

// The certificate (PEM, with its chain) and private key a sandbox serving TLS presents.
struct SandboxTls {
  std::string certificate_file;
  std::string key_file;
};

class SandboxServer {
 public:
  explicit SandboxServer(SandboxData data = DefaultSandboxData());
  ~SandboxServer();
  SandboxServer(const SandboxServer&) = delete;
  SandboxServer& operator=(const SandboxServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port the system picks) and serves on a thread of
  // its own; clients may connect when this returns. Returns the port. Throws
  // std::runtime_error when the port cannot be had; a server starts once.
  int Start(int port = 0);
  // Serves https with `tls` from the next Start on, as a provider's server does (throws
  // std::runtime_error from Start when the certificate or key cannot be read).
  void ServeTls(SandboxTls tls) { tls_ = std::move(tls); }
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/" (https when serving TLS), the base URL a workstation is given.
  std::string BaseUrl() const;
  // Releases hanging requests, stops serving and waits for the server's threads.
  void Stop();

  SandboxState& State() { return state_; }
  SandboxFaults& Faults() { return faults_; }

 private:
  void Dispatch(const httplib::Request& request, httplib::Response& response);

  SandboxState state_;
  SandboxFaults faults_;
  std::optional<SandboxTls> tls_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  int port_ = 0;
};

}  // namespace tarnwick::sandbox
