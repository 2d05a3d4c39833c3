// The desktop keyring through libsecret (the freedesktop Secret Service on the session bus).
#include <fmt/format.h>
#include <gio/gio.h>
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/password_keyring.h"
#include "platform/session_bus.h"
#include "platform/thread_name.h"

namespace tarnwick {
namespace {

// A keyring call waits no longer than this: a keyring that asks the person to unlock it
// (a prompt nobody answers) must not hold the control up.
constexpr std::chrono::seconds kCallLimit{5};

// The entries' schema: the agent's own, with the server and the identity as attributes.
const SecretSchema* PasswordSchema() {
  static const SecretSchema kSchema = [] {
    SecretSchema made{};
    made.name = "net.tarnwick.Agent.Password";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[1] = {"identity", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &kSchema;
}

// A cancellable that is cancelled when the caller's stop comes or the call has taken too
// long, whichever is first.
class BoundedCall {
 public:
  explicit BoundedCall(std::stop_token stop) : cancellable_(g_cancellable_new()) {
    on_stop_.emplace(stop, [this] { g_cancellable_cancel(cancellable_); });
    timer_ = std::thread([this] {
      NameThisThread("keyring-timer");
      std::unique_lock lock(mutex_);
      if (!ended_.wait_for(lock, kCallLimit, [this] { return done_; })) {
        timed_out_ = true;
        g_cancellable_cancel(cancellable_);
      }
    });
  }
  ~BoundedCall() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    timer_.join();
    on_stop_.reset();
    g_object_unref(cancellable_);
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  GCancellable* Cancellable() const { return cancellable_; }

  // What went wrong, from the call's error.
  std::string Problem(const GError* error) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      std::lock_guard lock(mutex_);
      if (timed_out_) {
        return fmt::format("the desktop keyring did not answer within {} seconds (is it locked?)",
                           kCallLimit.count());
      }
      return "the control closed while the desktop keyring was asked";
    }
    return fmt::format("the desktop keyring did not answer ({})",
                       error != nullptr ? error->message : "no reason given");
  }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  bool timed_out_ = false;
  std::optional<std::stop_callback<std::function<void()>>> on_stop_;
  std::thread timer_;
};

// The attributes of an entry, as libsecret takes them.
class Attributes {
 public:
  explicit Attributes(const KeyringEntry& entry)
      : table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    g_hash_table_insert(table_, const_cast<char*>("server"),
                        const_cast<char*>(entry.server.c_str()));
    g_hash_table_insert(table_, const_cast<char*>("identity"),
                        const_cast<char*>(entry.identity.c_str()));
  }
  ~Attributes() { g_hash_table_unref(table_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  GHashTable* Table() const { return table_; }

 private:
  GHashTable* table_;
};

class DesktopKeyring : public PasswordKeyring {
 public:
  ~DesktopKeyring() override {
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  KeyringAnswer Store(const KeyringEntry& entry, std::string_view password,
                      std::stop_token stop) override {
    std::lock_guard lock(mutex_);
    KeyringAnswer answer;
    if (!Connect(stop, answer)) return answer;
    BoundedCall call(stop);
    Attributes attributes(entry);
    const std::string label = fmt::format("Tarnwick: {} at {}", entry.identity, entry.server);
    const std::string secret(password);
    GError* error = nullptr;
    if (secret_password_storev_sync(PasswordSchema(), attributes.Table(), SECRET_COLLECTION_DEFAULT,
                                    label.c_str(), secret.c_str(), call.Cancellable(), &error)) {
      answer.reached = true;
    } else {
      answer.problem = call.Problem(error);
    }
    if (error != nullptr) g_error_free(error);
    return answer;
  }

  KeyringAnswer Lookup(const KeyringEntry& entry, std::stop_token stop) override {
    std::lock_guard lock(mutex_);
    KeyringAnswer answer;
    if (!Connect(stop, answer)) return answer;
    BoundedCall call(stop);
    Attributes attributes(entry);
    GError* error = nullptr;
    gchar* found = secret_password_lookupv_sync(PasswordSchema(), attributes.Table(),
                                                call.Cancellable(), &error);
    if (error != nullptr) {
      answer.problem = call.Problem(error);
      g_error_free(error);
    } else {
      answer.reached = true;
      if (found != nullptr) answer.password = found;
    }
    if (found != nullptr) secret_password_free(found);
    return answer;
  }

  KeyringAnswer Probe(std::stop_token stop) override {
    // No entry has these: the keyring answers "none" when it runs.
    return Lookup({"", ""}, stop);
  }

 private:
  // Holds the session bus for the keyring calls; false with the problem when there is none.
  bool Connect(std::stop_token stop, KeyringAnswer& answer) {
    if (bus_ != nullptr) return true;
    if (auto missing = MissingSessionBus()) {
      answer.problem = *missing;
      return false;
    }
    BoundedCall call(stop);
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, call.Cancellable(), &error);
    if (bus_ == nullptr) {
      answer.problem = call.Problem(error);
      if (error != nullptr) g_error_free(error);
      return false;
    }
    // The desktop session ending is no reason for the agent to end in the middle of an order.
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    return true;
  }

  std::mutex mutex_;
  // The session bus libsecret shares; held, so it stays the one set up above.
  GDBusConnection* bus_ = nullptr;
};

}  // namespace

std::unique_ptr<PasswordKeyring> MakeDesktopKeyring() {
  return std::make_unique<DesktopKeyring>();
}

}  // namespace tarnwick
