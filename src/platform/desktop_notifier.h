// Notices on the person's desktop (the freedesktop notification service on the session bus):
// what happened to an order or a report while the control's page is behind other windows.
#pragma once

#include <memory>
#include <string>

namespace tarnwick {

struct DesktopNotice {
  std::string summary;  // one short line
  std::string body;
  bool urgent = false;  // stays until the person dismisses it
};

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Shows the notice soon; returns at once, never fails. Where nothing can show it, nothing
  // is shown.
  virtual void Notify(DesktopNotice notice) = 0;
};

// Shows nothing: notices turned off.
class SilentNotifier : public DesktopNotifier {
 public:
  void Notify(DesktopNotice) override {}
};

// The notification service of the desktop session, reached from a thread of its own.
std::unique_ptr<DesktopNotifier> MakeSessionBusNotifier();

}  // namespace tarnwick
