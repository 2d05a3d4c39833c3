// A stand-in for the desktop's notification service: owns org.freedesktop.Notifications on
// the session bus and keeps every notice it is sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct ShownNotice {
  std::string app, icon, summary, body;
  int urgency = -1;  // the hint's value; -1 when none was given
  int timeout = 0;
};

class NotificationService {
 public:
  // Owns the name on the session bus before it returns; throws std::runtime_error when it
  // cannot.
  NotificationService();
  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // The notices shown so far, once `count` have come (or a minute has passed).
  std::vector<ShownNotice> WaitFor(size_t count);

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace tarnwick::testing
