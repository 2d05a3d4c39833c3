// The live control instances of the web host, by id: made by page loads, found by API
// calls, torn down when their page closes them or has been gone for a grace period.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
  // Removes the instance and tears it down on a thread of its own; returns once its settings
  // are saved, or after `wait` while its teardown goes on. False when there is no such
  // instance.
  bool Close(std::string_view id, std::chrono::milliseconds wait = std::chrono::seconds(10));
  // Tears down every instance whose page has been gone for at least `grace`, side by side;
  // returns their ids once all have closed.
  std::vector<std::string> CloseIdle(std::chrono::milliseconds grace);
  // How long until the first instance without a page reaches `grace` (0: one has), or
  // nullopt when every instance has its page: there is nothing to close until a stream goes.
  std::optional<std::chrono::milliseconds> UntilIdleClose(std::chrono::milliseconds grace) const;
  // `watcher` is called (without the registry's lock; it must not block) whenever an
  // instance may start or stop being idle: one is made, a stream of one opens or closes.
  void SetWatcher(std::function<void()> watcher);
  // Takes note that an instance's streams changed (EventStream calls it).
  void StreamsChanged() const;
  // Tears down every instance and waits for every teardown.
  void CloseAll();
  // Wakes every waiting event stream (the server is stopping).
  void WakeAll();
  size_t Count() const;
  int64_t NowMs() const { return idle_clock_.NowMs(); }

 private:
  std::shared_future<void> TearDown(std::shared_ptr<ControlInstance> instance);
  void AwaitTeardowns();

  const WallClock& wall_clock_;
  LoopClock& idle_clock_;
  const size_t limit_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ControlInstance>, std::less<>> instances_;
  long made_ = 0;
  std::function<void()> watcher_;
  std::mutex teardowns_mutex_;
  std::vector<std::shared_future<void>> teardowns_;
};

}  // namespace tarnwick::web
