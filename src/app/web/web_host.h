// The local web host: the agent's face served on 127.0.0.1. Each load of the control page
// makes one control instance; the page follows it through an event stream and acts on it
// through one command endpoint; a page that goes away (its goodbye, or its stream gone for
// a grace period) takes its control with it.
//
//   GET  /                 a link to the control page with the agent's own query
//   GET  /control?ProviderID=…&SubscriberID=…&UserID=…&URL=…&DEBUG=…   the control page
//   GET  /face/NAME        the page's script and style
//   GET  /api/events?instance=ID&token=T[&since=V][&last=V:N]   the control's events
//        (event_stream.h):
//        over a WebSocket (the page's: one text message per batch of events), or as
//        server-sent events
//   POST /api/command      {"instance", "token", "command", …} (command_surface.h)
//
// Only processes of the agent's own user are served. Every request must name 127.0.0.1 or
// (when [::1] is the agent's too) localhost as its Host (else 421), posts must come
// from the page's own origin (else 403), the page may be framed only by the allowed origins
// and API calls need the instance's token (request_guard.h).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/web/command_surface.h"
#include "app/web/http_exchange.h"
#include "app/web/instance_registry.h"
#include "control/workstation.h"
#include "platform/drive_map.h"
#include "platform/process_start.h"
#include "platform/wall_clock.h"
#include "ui/loop_clock.h"

namespace tarnwick::web {

class LoopbackServer;

inline constexpr int kDefaultWebPort = 8470;

struct WebHostOptions {
  int port = kDefaultWebPort;  // 0: a free port the system picks
  // Origins (ParseAllowedOrigin) whose pages may embed or open the control.
  std::vector<std::string> allowed_origins;
  // Commands beyond the page's own (the test agent's hooks); none in the shipped agent.
  std::span<const Command> extra_commands;
  // How long a control outlives its page's event stream (a reload or a flaky connection
  // comes back sooner).
  std::chrono::milliseconds grace{15000};
  // The settings file; empty: the usual place (ResolveSettingsPath).
  std::filesystem::path settings_file;
  // The start-up sequence each control runs at the end of reading its properties.
  std::function<void(MainForm&)> startup;
  // The query of the address the agent prints and "/" leads to.
  std::string provider, subscriber, user, url;
  // Each control is a thread and its state: a bound, above the pages a person opens at once.
  size_t instance_limit = 64;
  // Lines for the agent's console; none when empty.
  std::function<void(const std::string&)> note;
  // Where the LOS's Windows programs run (Point's import.exe under Wine).
  WineSetup wine;
  // Report pages are kept as PDF files in this folder instead of going to CUPS; empty: CUPS.
  std::filesystem::path print_folder;
  // The certificate authorities the provider's certificate must chain to; empty: the system's.
  std::filesystem::path ca_file;
  // The drive map of the workstation the controls work on.
  DriveMap drives;
  // A line the activity log starts each of its files with; none when empty.
  std::string log_note;
  // Remembered passwords go to the desktop keyring where one answers (else they stay in the
  // settings store, which is said once on the console and in the activity log).
  bool desktop_keyring = false;
  // Reports handed on, orders refused and reports not handed on are told on the desktop.
  bool notify = false;
};

// The port is held by another Tarnwick agent: `address` is this agent's control page on it,
// which that agent serves as well (the launcher opens it instead of starting a second one).
class PortHeldByAgent : public std::runtime_error {
 public:
  PortHeldByAgent(const std::string& message, std::string address)
      : std::runtime_error(message), address_(std::move(address)) {}
  const std::string& Address() const { return address_; }

 private:
  std::string address_;
};

class WebHost {
 public:
  // `idle_clock` measures the grace period (tests move it by hand).
  explicit WebHost(WebHostOptions options);
  WebHost(WebHostOptions options, LoopClock& idle_clock);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Listens on 127.0.0.1 and [::1] (where the machine has IPv6) and serves on threads of its
  // own; returns the port. Throws std::runtime_error when the port cannot be had, and
  // PortHeldByAgent when another Tarnwick agent holds it.
  int Start();
  // Stops serving and tears every control down (their settings saved).
  void Stop();

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/"
  std::string BaseUrl() const;
  // The control page with the agent's own query: the address to open.
  std::string ControlAddress() const;

  InstanceRegistry& Instances() { return instances_; }
  const CommandSurface& Commands() const { return commands_; }
  // Tears down the controls whose pages have been gone for the grace period (a thread does
  // this when the first of them is due; with an idle clock moved by hand, whoever moves it
  // calls this).
  std::vector<std::string> CloseIdle() { return instances_.CloseIdle(options_.grace); }

 private:
  void Handle(const HttpRequest& request, HttpResponse& response);
  void ServeStart(HttpResponse& response);
  void ServeControlPage(const HttpRequest& request, HttpResponse& response);
  void ServeEvents(const HttpRequest& request, HttpResponse& response);
  void ServeCommand(const HttpRequest& request, HttpResponse& response);
  void ServeAsset(const std::string& name, const HttpRequest& request, HttpResponse& response);
  void Note(const std::string& line) const;

  WebHostOptions options_;
  LoopClock& idle_clock_;
  // The grace period's clock unless the tests give theirs.
  SteadyLoopClock steady_clock_;
  SystemWallClock wall_clock_;
  Workstation workstation_;
  InstanceRegistry instances_;
  CommandSurface commands_;
  std::unique_ptr<LoopbackServer> server_;
  std::thread reaper_;
  std::mutex reaper_mutex_;
  std::condition_variable reaper_wake_;
  bool reaper_poked_ = false;  // an instance was made, or a stream opened or closed
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  // Whether "localhost" names this agent: only when both its addresses are ours.
  bool localhost_ = false;
};

}  // namespace tarnwick::web
