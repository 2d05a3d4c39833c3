// Fault switches of the sandbox provider and the hold of a hanging request.
#include "app/sandbox/sandbox_faults.h"

namespace tarnwick::sandbox {

// With a named endpoint, kNone erases that entry so For falls back to everywhere_ again.
// Set(kNone, "") resets only the fallback and leaves per-endpoint faults in place.
void SandboxFaults::Set(SandboxFault fault, const std::string& endpoint) {
  std::lock_guard lock(mutex_);
  if (endpoint.empty()) {
    everywhere_ = fault;
  } else if (fault == SandboxFault::kNone) {
    by_endpoint_.erase(endpoint);
  } else {
    by_endpoint_[endpoint] = fault;
  }
}

void SandboxFaults::Clear() {
  std::lock_guard lock(mutex_);
  by_endpoint_.clear();
  everywhere_ = SandboxFault::kNone;
}

// An endpoint's own entry wins over everywhere_. The std::less<> comparator lets a string_view be
// looked up without building a std::string.
SandboxFault SandboxFaults::For(std::string_view endpoint) const {
  std::lock_guard lock(mutex_);
  auto found = by_endpoint_.find(endpoint);
  return found != by_endpoint_.end() ? found->second : everywhere_;
}

void SandboxFaults::SetHangLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  hang_limit_ = limit;
}

void SandboxFaults::SetHugeBodyBytes(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  huge_body_bytes_ = bytes;
}

std::size_t SandboxFaults::HugeBodyBytes() const {
  std::lock_guard lock(mutex_);
  return huge_body_bytes_;
}

// The releases_ count is taken before waiting, so a ReleaseHangs lets go only requests already
// held; a request arriving later waits for the next one. The notify_all wakes AwaitHanging to
// recount. The predicate also guards against spurious wakeups.
void SandboxFaults::Hang() {
  std::unique_lock lock(mutex_);
  if (shut_down_) return;
  const unsigned long releases = releases_;
  ++hanging_;
  changed_.notify_all();
  changed_.wait_for(lock, hang_limit_, [&] { return shut_down_ || releases_ != releases; });
  --hanging_;
}

void SandboxFaults::ReleaseHangs() {
  std::lock_guard lock(mutex_);
  ++releases_;
  changed_.notify_all();
}

void SandboxFaults::Shutdown() {
  std::lock_guard lock(mutex_);
  shut_down_ = true;
  changed_.notify_all();
}

// Returns the predicate's last value: true as soon as hanging_ reaches count, false when limit
// passes first.
bool SandboxFaults::AwaitHanging(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return hanging_ >= count; });
}

}  // namespace tarnwick::sandbox
