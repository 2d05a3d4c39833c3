// The "run" command: options, start, the address, the wait for a stop signal.
#include "app/web/run_command.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <mutex>

#include "app/web/request_guard.h"
#include "platform/stop_signals.h"

extern char** environ;

namespace tarnwick::web {
namespace {

// Starts the desktop's "open" action on the address; the process id, or -1 when there is
// none. Its signals are the default ones, not the agent's blocked set.
pid_t OpenInBrowser(const std::string& address) {
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = -1;
  int failed =
      posix_spawnp(&child, "xdg-open", nullptr, &attributes, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  return failed ? -1 : child;
}

}  // namespace

void AddRunOptions(CLI::App& command, RunCommandOptions& options, bool for_doctor) {
  // The doctor reads agent.conf as run does but looks only at the port, the provider's
  // server and where pages are printed: the rest is taken and not shown in its help.
  auto run_only = [for_doctor](CLI::Option* option) {
    if (for_doctor) option->group("");
  };
  command.add_option("--port", options.host.port, "Port on 127.0.0.1 and [::1] (0: any free port)")
      ->check(CLI::Range(0, 65535));
  run_only(command.add_flag("--open", options.open, "Open the face with the desktop's browser"));
  command.add_option("--url", options.host.url, "The provider's server (the URL property)");
  run_only(command.add_option("--provider", options.host.provider,
                              "Provider (the ProviderID property)"));
  run_only(command.add_option("--subscriber", options.host.subscriber,
                              "Subscriber (the SubscriberID property)"));
  run_only(command.add_option("--user", options.host.user, "User (the UserID property)"));
  run_only(command.add_option("--allow-origin", options.allow_origins,
                              "An origin whose pages may embed or open the control, e.g. "
                              "https://reports.provider.example (repeatable)"));
  command
      .add_option("--ca-file", options.host.ca_file,
                  "Trust only the certificate authorities of this PEM file for the provider's "
                  "server (default: the system's)")
      ->check(CLI::ExistingFile);
  command.add_option("--print-to", options.host.print_folder,
                     "Keep printed report pages as PDF files in this folder instead of "
                     "sending them to CUPS");
  run_only(command.add_option("--notify", options.notify,
                              "Tell on the desktop of reports handed to the LOS, orders refused "
                              "and reports not handed on (true or false)"));
  // For the browser tests of the face alone: no login, no LOS preparation.
  command.add_flag("--no-startup", options.no_startup, "")->group("");
}

int RunAgent(RunCommandOptions options) {
  if (options.no_startup) options.host.startup = [](MainForm&) {};
  options.host.notify = options.notify;
  options.host.desktop_keyring = options.desktop_keyring;
  for (const std::string& text : options.allow_origins) {
    std::optional<std::string> origin = ParseAllowedOrigin(text);
    if (!origin) {
      std::cerr << "tarnwick run: --allow-origin " << text
                << " is not an origin (scheme://host[:port])\n";
      return 2;
    }
    options.host.allowed_origins.push_back(*origin);
  }
  if (options.host.url.empty()) {
    std::cerr << "tarnwick run: no provider address is set, so the address printed below opens "
                 "a control with no server to log in to. Give it with --url "
                 "https://reports.provider.example/ (or a line url = … in agent.conf); a "
                 "provider's own page passes its address itself.\n";
  }
  // Outlives the host below, and with it every control that writes a line.
  std::mutex console;
  options.host.note = [&console](const std::string& line) {
    std::lock_guard lock(console);
    std::cerr << line << std::endl;
  };

  StopSignals stop_signals;

  const bool open = options.open;
  int code = 0;
  {
    WebHost host(std::move(options.host));
    try {
      host.Start();
      const std::string address = host.ControlAddress();
      std::cout << "Tarnwick agent at " << host.BaseUrl() << "; open " << address
                << " (Ctrl+C stops it)." << std::endl;
      if (options.on_started) options.on_started(host);
      pid_t opener = open ? OpenInBrowser(address) : -1;
      if (open && opener < 0) {
        std::cerr << "tarnwick run: xdg-open could not be started; open the address yourself."
                  << std::endl;
      }
      stop_signals.Wait();
      stop_signals.ExitOnNext(130, "Stopped at once; the controls were not closed.");
      if (opener > 0) waitpid(opener, nullptr, WNOHANG);
      std::cout << "Stopping: closing the controls (Ctrl+C again stops at once)." << std::endl;
    } catch (const PortHeldByAgent& held) {
      // The launcher's "run --open" while the user service already runs: show that agent.
      std::cerr << "tarnwick run: " << held.what() << "\n";
      if (!open) return 1;
      if (OpenInBrowser(held.Address()) < 0) {
        std::cerr << "tarnwick run: xdg-open could not be started; open " << held.Address()
                  << " yourself." << std::endl;
        return 1;
      }
      std::cout << "Opened the running agent's page: " << held.Address() << std::endl;
    } catch (const std::exception& error) {
      std::cerr << "tarnwick run: " << error.what() << "\n";
      code = 1;
    }
  }
  return code;
}

}  // namespace tarnwick::web
