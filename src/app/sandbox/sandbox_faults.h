// Fault switches of the sandbox provider: the ways a real server or network misbehaves, on
// demand, for one endpoint or for all.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tarnwick::sandbox {

enum class SandboxFault {
  kNone,
  kHtmlPage,       // 200 with an HTML error page that is not XML
  kEmptyBody,      // 200 with nothing in it
  kServerError,    // 500 carrying the endpoint's usual XML answer
  kHugeBody,       // an endless-seeming answer without announced length
  kLatin1Body,     // the usual answer encoded in ISO-8859-1, declared so
  kHang,           // no answer until the hang limit passes or the server stops
  kDropMidAnswer,  // half the announced answer, then the connection closes
};

class SandboxFaults {
 public:
  // Switches a fault on for one endpoint path ("Tarnwick/Login.asp") or, with "", for every
  // endpoint without a fault of its own. kNone switches it off.
  void Set(SandboxFault fault, const std::string& endpoint = "");
  void Clear();
  SandboxFault For(std::string_view endpoint) const;

  void SetHangLimit(std::chrono::milliseconds limit);
  void SetHugeBodyBytes(std::size_t bytes);
  std::size_t HugeBodyBytes() const;

  // Holds the calling request until the hang limit passes, ReleaseHangs or Shutdown.
  void Hang();
  // Lets every request held now go on.
  void ReleaseHangs();
  // Lets every held request go on and holds none from now on: the server is stopping.
  void Shutdown();
  // Waits until `count` requests are held, so a test acts only once the server hangs;
  // false when that did not happen within `limit`.
  bool AwaitHanging(std::size_t count, std::chrono::milliseconds limit);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, SandboxFault, std::less<>> by_endpoint_;
  SandboxFault everywhere_ = SandboxFault::kNone;
  std::chrono::milliseconds hang_limit_{std::chrono::minutes(10)};
  std::size_t huge_body_bytes_ = std::size_t{64} << 20;
  std::size_t hanging_ = 0;
  unsigned long releases_ = 0;
  bool shut_down_ = false;
};

}  // namespace tarnwick::sandbox
