// One page's server-sent event stream: it waits for news of its control after what the
// page has already seen and writes it as events — "snapshot" (what changed since the
// page's version), "notice" (a window to open, the browser window to close) and "ended" —
// each with the id "VERSION:NOTICE", which a reconnecting page sends back as Last-Event-ID.
#pragma once

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "app/web/instance_registry.h"

namespace tarnwick::web {

// "12:3" → version 12, notice 3; anything else → the start.
ControlInstance::Cursor ParseEventId(std::string_view id);

class EventStream {
 public:
  // The page is open while the stream lives: the control is not idle meanwhile.
  EventStream(std::shared_ptr<ControlInstance> instance, InstanceRegistry& registry,
              ControlInstance::Cursor start);
  // A stream of the instance, or nullptr when the instance has `limit` open already.
  static std::unique_ptr<EventStream> Open(std::shared_ptr<ControlInstance> instance,
                                           InstanceRegistry& registry,
                                           ControlInstance::Cursor start, int limit);
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // The news as event-stream text, without waiting; "" when there is none yet (the instance's
  // listeners tell when there may be).
  std::string Take(const std::atomic<bool>& stop);
  // A comment line that keeps an idle stream going, so that a page that has gone shows up as
  // a failed write.
  static constexpr const char* kKeepAlive = ": still here\n\n";
  // The control has ended ("ended" was sent) or the server is stopping.
  bool Finished() const { return finished_; }

 private:
  struct Opened {};
  EventStream(Opened, std::shared_ptr<ControlInstance> instance, InstanceRegistry& registry,
              ControlInstance::Cursor start);

  std::shared_ptr<ControlInstance> instance_;
  InstanceRegistry& registry_;
  ControlInstance::Cursor cursor_;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace tarnwick::web
