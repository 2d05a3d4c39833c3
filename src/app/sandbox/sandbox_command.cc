// The "sandbox-server" command: start the sandbox provider and serve until told to stop.
#include "app/sandbox/sandbox_command.h"

#include <pthread.h>

#include <csignal>
#include <iostream>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_server.h"
#include "platform/stop_signals.h"

namespace tarnwick::sandbox {

// Loads the data before anything else, so an unreadable data folder or a faulty sandbox.json ends
// the run with exit code 1 before any port is opened.
int RunSandboxServer(int port, const std::string& data_folder,
                     const std::optional<SandboxTls>& tls) {
  SandboxData data;
  try {
    data = data_folder.empty() ? DefaultSandboxData() : LoadSandboxData(data_folder);
  } catch (const std::exception& error) {
    std::cerr << "sandbox-server: " << error.what() << "\n";
    return 1;
  }

  StopSignals stop_signals;

  int code = 0;
  {
    // The inner scope ends the server's lifetime before the exit code is returned, whether serving
    // stopped by signal or by an exception.
    SandboxServer server(std::move(data));
    // The TLS settings are handed over before Start is called.
    if (tls) server.ServeTls(*tls);
    try {
      server.Start(port);
      std::cout << "Sandbox provider at " << server.BaseUrl() << " (host page " << server.BaseUrl()
                << kHostPagePath << "). Ctrl+C stops it." << std::endl;
      // Blocks until SIGINT or SIGTERM arrives; only then is the summary below printed.
      stop_signals.Wait();
      // What the provider took in this run, for a run that checks nothing was lost.
      server.State().Read([](const SandboxData& state) {
        for (const SandboxOrder& order : state.orders) {
          std::cout << "Accepted order: " << order.order_key << "\n";
        }
        std::cout << "Orders accepted: " << state.orders.size()
                  << "; reports still in the mailbox: " << state.mailbox.size() << std::endl;
        // The value is only there because Read hands back what its function returns; it is
        // dropped.
        return 0;
      });
    } catch (const std::exception& error) {
      std::cerr << "sandbox-server: " << error.what() << "\n";
      code = 1;
    }
  }
  return code;
}

}  // namespace tarnwick::sandbox
