// Making, finding and tearing down control instances.
#include "app/web/instance_registry.h"

#include "app/web/instance_token.h"

namespace tarnwick::web {
namespace {

// Each instance's windows are numbered in a block of their own.
constexpr long kWindowBlock = 1000;

}  // namespace

InstanceRegistry::InstanceRegistry(const WallClock& wall_clock, LoopClock& idle_clock, size_t limit)
    : wall_clock_(wall_clock), idle_clock_(idle_clock), limit_(limit) {}

InstanceRegistry::~InstanceRegistry() {
  CloseAll();
}

std::shared_ptr<ControlInstance> InstanceRegistry::Create(InstanceSetup setup) {
  std::unique_lock lock(mutex_);
  // The count is checked under the same lock as the insert, so two page loads cannot both pass at
  // limit minus one.
  if (instances_.size() >= limit_) return nullptr;
  // Draws new ids until one is not already in the map.
  do {
    setup.id = MakeInstanceId();
  } while (instances_.count(setup.id));
  setup.token = MakeInstanceToken();
  // made_ only grows, so each instance gets a fresh block: the first gets 1001, the second 2001,
  // and a closed instance's block is never handed out again.
  setup.first_window = ++made_ * kWindowBlock + 1;
  auto instance =
      std::make_shared<ControlInstance>(std::move(setup), wall_clock_, idle_clock_.NowMs());
  instances_.emplace(instance->Id(), instance);
  // The lock is released first because StreamsChanged takes mutex_ itself, and the watcher may
  // call back into the registry.
  lock.unlock();
  StreamsChanged();
  return instance;
}

std::shared_ptr<ControlInstance> InstanceRegistry::Find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = instances_.find(id);
  return it == instances_.end() ? nullptr : it->second;
}

std::shared_future<void> InstanceRegistry::TearDown(std::shared_ptr<ControlInstance> instance) {
  // Each control closes on a thread of its own: one slow teardown holds up no other, and
  // no thread of the web server.
  std::shared_future<void> done = std::async(std::launch::async, [instance = std::move(instance)] {
                                    instance->Stop();
                                  }).share();
  std::lock_guard lock(teardowns_mutex_);
  // Finished teardowns are pruned here on every call, so the list only holds ones still running.
  std::erase_if(teardowns_, [](const std::shared_future<void>& teardown) {
    return teardown.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  teardowns_.push_back(done);
  return done;
}

void InstanceRegistry::AwaitTeardowns() {
  std::vector<std::shared_future<void>> pending;
  {
    std::lock_guard lock(teardowns_mutex_);
    // Waiting happens outside the lock, so a TearDown called meanwhile is not held up; it lands in
    // the fresh, empty list.
    pending.swap(teardowns_);
  }
  for (const auto& teardown : pending) teardown.wait();
}

bool InstanceRegistry::Close(std::string_view id, std::chrono::milliseconds wait) {
  std::shared_ptr<ControlInstance> instance;
  {
    std::lock_guard lock(mutex_);
    auto it = instances_.find(id);
    // The instance leaves the map before its teardown starts, so Find no longer returns it.
    if (it == instances_.end()) return false;
    instance = std::move(it->second);
    instances_.erase(it);
  }
  // The result of wait_for is ignored: true is returned whether the teardown finished or the wait
  // ran out.
  TearDown(std::move(instance)).wait_for(wait);
  return true;
}

std::vector<std::string> InstanceRegistry::CloseIdle(std::chrono::milliseconds grace) {
  std::vector<std::shared_ptr<ControlInstance>> idle;
  {
    std::lock_guard lock(mutex_);
    const int64_t now = idle_clock_.NowMs();
    for (auto it = instances_.begin(); it != instances_.end();) {
      // A nullopt idle time means the instance has a page, so it is kept. With a grace of 30000
      // ms, an instance idle for 31000 ms is taken out.
      std::optional<int64_t> idle_for = it->second->IdleFor(now);
      if (idle_for && *idle_for >= grace.count()) {
        idle.push_back(std::move(it->second));
        it = instances_.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::vector<std::string> ids;
  std::vector<std::shared_future<void>> closing;
  // All teardowns start before any is waited on, so they run side by side and the whole wait lasts
  // as long as the slowest.
  for (auto& instance : idle) {
    ids.push_back(instance->Id());
    closing.push_back(TearDown(std::move(instance)));
  }
  for (const auto& teardown : closing) teardown.wait();
  return ids;
}

std::optional<std::chrono::milliseconds> InstanceRegistry::UntilIdleClose(
    std::chrono::milliseconds grace) const {
  std::lock_guard lock(mutex_);
  const int64_t now = idle_clock_.NowMs();
  std::optional<std::chrono::milliseconds> first;
  for (const auto& [id, instance] : instances_) {
    std::optional<int64_t> idle_for = instance->IdleFor(now);
    if (!idle_for) continue;
    // With a grace of 30000 ms, an instance idle for 12000 ms has 18000 ms left, and one idle for
    // 40000 ms gives 0. The smallest value wins.
    const std::chrono::milliseconds left(std::max<int64_t>(grace.count() - *idle_for, 0));
    if (!first || left < *first) first = left;
  }
  return first;
}

void InstanceRegistry::SetWatcher(std::function<void()> watcher) {
  std::lock_guard lock(mutex_);
  watcher_ = std::move(watcher);
}

void InstanceRegistry::StreamsChanged() const {
  // The watcher is copied under the lock and called outside it, so a watcher that uses the
  // registry does not deadlock.
  std::function<void()> watcher;
  {
    std::lock_guard lock(mutex_);
    watcher = watcher_;
  }
  if (watcher) watcher();
}

void InstanceRegistry::CloseAll() {
  std::map<std::string, std::shared_ptr<ControlInstance>, std::less<>> all;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the map at once, so Find sees no instance while the teardowns run.
    all.swap(instances_);
  }
  for (auto& [id, instance] : all) TearDown(std::move(instance));
  AwaitTeardowns();
}

void InstanceRegistry::WakeAll() {
  std::lock_guard lock(mutex_);
  // Wake runs under the registry lock, so no instance can be removed from the map during the loop.
  for (auto& [id, instance] : instances_) instance->Wake();
}

size_t InstanceRegistry::Count() const {
  std::lock_guard lock(mutex_);
  return instances_.size();
}

}  // namespace tarnwick::web
