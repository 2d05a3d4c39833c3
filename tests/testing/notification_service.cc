// The stand-in notification service on a GLib main loop of its own thread.
#include "testing/notification_service.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tarnwick::testing {
namespace {

// The introspection data for the single Notify method. Its eight in-arguments and one out-argument
// must match the format string that OnCall unpacks.
constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";

}  // namespace

// State shared by the test thread and the service thread. The mutex guards shown, failure and
// ready, and changed is signalled when ready is set or a notice is stored.
struct NotificationService::Running {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ShownNotice> shown;
  std::string failure;
  bool ready = false;
  // Each service has its own main context and loop, so its bus traffic is dispatched only on its
  // own thread.
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  std::thread thread;

  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Running*>(data);
    const gchar* app = nullptr;
    guint32 replaces = 0;
    const gchar* icon = nullptr;
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    GVariant* actions = nullptr;
    GVariant* hints = nullptr;
    gint32 timeout = 0;
    // "&s" borrows strings from parameters that are valid only during this call, and push_back
    // copies them into std::string. "@as" and "@a{sv}" hand out new references, released below.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                  &actions, &hints, &timeout);
    guchar urgency = 0;
    // Urgency is read as a byte hint; when it is absent, the notice stores -1.
    const bool has_urgency = g_variant_lookup(hints, "urgency", "y", &urgency);
    guint32 id = 0;
    {
      std::lock_guard lock(self->mutex);
      self->shown.push_back({app, icon, summary, body, has_urgency ? urgency : -1, timeout});
      // The reply id is the notice's 1-based position in shown, so the first notice gets 1.
      id = static_cast<guint32>(self->shown.size());
    }
    // The notify comes after the lock is released, so a waiting WaitFor can take the lock at once.
    self->changed.notify_all();
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  }

  // The service's thread: connects, takes the name, then answers until the loop quits.
  void Serve() {
    // Making the context this thread's default lets the connection's method calls dispatch on this
    // thread's loop.
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &error);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address != nullptr) {
      // A private connection to the session bus address. The message-bus flag makes construction
      // register with the bus before the name is requested.
      bus = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      g_free(address);
    }
    guint registration = 0;
    if (bus != nullptr) {
      static const GDBusInterfaceVTable vtable = {&Running::OnCall, nullptr, nullptr, {}};
      registration =
          g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                            node->interfaces[0], &vtable, this, nullptr, &error);
    }
    if (registration != 0) {
      // Requests the name synchronously. Only a reply of 1 counts as success; any other value, or
      // no reply, sets failure.
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4U),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      guint32 result = 0;
      if (reply != nullptr) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
      }
      std::lock_guard lock(mutex);
      if (result != 1) failure = "the name org.freedesktop.Notifications was not had";
    }
    {
      std::lock_guard lock(mutex);
      // A GError message replaces any earlier failure text. "no session bus" covers the case where
      // registration never happened and no error was set.
      if (error != nullptr) failure = error->message;
      if (failure.empty() && registration == 0) failure = "no session bus";
      // Ready is set on failure too, so the constructor's wait always ends.
      ready = true;
    }
    changed.notify_all();
    if (error != nullptr) g_error_free(error);
    // The loop runs only after a clean setup; on failure the thread goes straight to cleanup, in
    // reverse order of setup.
    if (failure.empty()) g_main_loop_run(loop);
    if (registration != 0) g_dbus_connection_unregister_object(bus, registration);
    if (bus != nullptr) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    if (node != nullptr) g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context);
  }
};

NotificationService::NotificationService() : running_(std::make_unique<Running>()) {
  Running& running = *running_;
  // The thread keeps a reference into the heap-held Running, which does not move while the thread
  // runs.
  running.thread = std::thread([&running] { running.Serve(); });
  std::unique_lock lock(running.mutex);
  running.changed.wait(lock, [&running] { return running.ready; });
  if (!running.failure.empty()) {
    const std::string failure = running.failure;
    lock.unlock();
    // The thread is joined before throwing, so its cleanup has finished.
    running.thread.join();
    throw std::runtime_error("the notification service could not start: " + failure);
  }
}

NotificationService::~NotificationService() {
  Running& running = *running_;
  if (running.thread.joinable()) {
    // The quit is queued on the service's context and runs on its thread. The join then waits for
    // the unregister and close that follow the loop.
    g_main_context_invoke(
        running.context,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        running.loop);
    running.thread.join();
  }
  g_main_loop_unref(running.loop);
  g_main_context_unref(running.context);
}

std::vector<ShownNotice> NotificationService::WaitFor(size_t count) {
  Running& running = *running_;
  std::unique_lock lock(running.mutex);
  running.changed.wait_for(lock, std::chrono::minutes(1),
                           [&] { return running.shown.size() >= count; });
  return running.shown;
}

}  // namespace tarnwick::testing
