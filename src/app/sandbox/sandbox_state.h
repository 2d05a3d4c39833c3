// The sandbox provider's state, shared by the endpoints that run on the server's threads:
// every read and change happens under one lock.
#pragma once

#include <mutex>
#include <utility>

#include "app/sandbox/sandbox_data.h"

namespace tarnwick::sandbox {

class SandboxState {
 public:
  explicit SandboxState(SandboxData data) : data_(std::move(data)) {}

  // Runs read(const SandboxData&) under the lock and returns what it returns.
  template <typename F>
  auto Read(F&& read) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(read)(static_cast<const SandboxData&>(data_));
  }

  // Runs change(SandboxData&) under the lock and returns what it returns.
  template <typename F>
  auto Change(F&& change) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(change)(data_);
  }

 private:
  mutable std::mutex mutex_;
  SandboxData data_;
};

}  // namespace tarnwick::sandbox
