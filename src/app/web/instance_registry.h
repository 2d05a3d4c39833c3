// The live control instances of the web host, by id: made by page loads, found by API
// calls, torn down when their page closes them or has been gone for a grace period.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/web/control_instance.h"

namespace tarnwick::web {

class InstanceRegistry {
 public:
  // `idle_clock` measures how long an instance has had no page; `limit` caps how many live
  // at once (each is a thread).
  InstanceRegistry(const WallClock& wall_clock, LoopClock& idle_clock, size_t limit);
  ~InstanceRegistry();
  InstanceRegistry(const InstanceRegistry&) = delete;
  InstanceRegistry& operator=(const InstanceRegistry&) = delete;

  // Makes an instance with a new id, token and windows; nullptr at the limit.
  std::shared_ptr<ControlInstance> Create(InstanceSetup setup);
  std::shared_ptr<ControlInstance> Find(std::string_view id) const;
  // Removes the instance and tears it down; returns once its settings are saved. False when
  // there is no such instance.
  bool Close(std::string_view id);
  // Tears down every instance whose page has been gone for at least `grace`; returns their
  // ids.
  std::vector<std::string> CloseIdle(std::chrono::milliseconds grace);
  void CloseAll();
  // Wakes every waiting event stream (the server is stopping).
  void WakeAll();
  size_t Count() const;
  int64_t NowMs() const { return idle_clock_.NowMs(); }

 private:
  const WallClock& wall_clock_;
  LoopClock& idle_clock_;
  const size_t limit_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ControlInstance>, std::less<>> instances_;
  long made_ = 0;
};

}  // namespace tarnwick::web
