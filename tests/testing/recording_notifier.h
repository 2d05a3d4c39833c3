// A desktop notifier that keeps the notices it is given, for tests of when they are given.
#pragma once

#include <mutex>
#include <vector>

#include "platform/desktop_notifier.h"

namespace tarnwick::testing {

class RecordingNotifier : public DesktopNotifier {
 public:
  void Notify(DesktopNotice notice) override {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(notice));
  }
  // The notices given so far, and forgets them.
  std::vector<DesktopNotice> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<DesktopNotice> notices_;
};

}  // namespace tarnwick::testing
