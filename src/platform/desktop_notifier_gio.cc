// Desktop notices through GDBus: org.freedesktop.Notifications.Notify on the session bus.
#include <gio/gio.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/desktop_notifier.h"
#include "platform/session_bus.h"
#include "platform/thread_name.h"

namespace tarnwick {
namespace {

// Notices waiting beyond this many are dropped: a desktop that does not take them must not
// make the agent hold more and more.
constexpr size_t kMostWaiting = 16;
// How long one notice may take to be shown.
constexpr int kCallMilliseconds = 5000;

class SessionBusNotifier : public DesktopNotifier {
 public:
  SessionBusNotifier() : cancellable_(g_cancellable_new()) {
    worker_ = std::thread([this] {
      NameThisThread("notifier");
      Run();
    });
  }
  ~SessionBusNotifier() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    g_cancellable_cancel(cancellable_);
    waiting_.notify_all();
    worker_.join();
    if (bus_ != nullptr) g_object_unref(bus_);
    g_object_unref(cancellable_);
  }
  SessionBusNotifier(const SessionBusNotifier&) = delete;
  SessionBusNotifier& operator=(const SessionBusNotifier&) = delete;

  void Notify(DesktopNotice notice) override {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || notices_.size() >= kMostWaiting) return;
      notices_.push_back(std::move(notice));
    }
    waiting_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      DesktopNotice notice;
      {
        std::unique_lock lock(mutex_);
        waiting_.wait(lock, [this] { return stopping_ || !notices_.empty(); });
        if (stopping_) return;
        notice = std::move(notices_.front());
        notices_.pop_front();
      }
      Show(notice);
    }
  }

  // A connection of the notifier's own to the session bus; null when there is none.
  GDBusConnection* Bus() {
    if (bus_ != nullptr && !g_dbus_connection_is_closed(bus_)) return bus_;
    if (bus_ != nullptr) {
      g_object_unref(bus_);
      bus_ = nullptr;
    }
    if (MissingSessionBus()) return nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable_, nullptr);
    if (address == nullptr) return nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_, nullptr);
    g_free(address);
    return bus_;
  }

  void Show(const DesktopNotice& notice) {
    GDBusConnection* bus = Bus();
    if (bus == nullptr) return;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(notice.urgent ? 2 : 1));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("tarnwick"));
    GVariant* parameters =
        g_variant_new("(susssasa{sv}i)", "Tarnwick", 0U, "tarnwick", notice.summary.c_str(),
                      notice.body.c_str(), &actions, &hints, notice.urgent ? 0 : -1);
    // No notification service, or one that fails: the notice is not shown, and that is all.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", parameters, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallMilliseconds, cancellable_, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
  }

  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<DesktopNotice> notices_;
  bool stopping_ = false;
  GDBusConnection* bus_ = nullptr;  // the worker's alone
  std::thread worker_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> MakeSessionBusNotifier() {
  return std::make_unique<SessionBusNotifier>();
}

}  // namespace tarnwick
