// The "sandbox-server" command: start the sandbox provider and serve until told to stop.
#include "app/sandbox/sandbox_command.h"

#include <pthread.h>

#include <csignal>
#include <iostream>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_server.h"

namespace tarnwick::sandbox {

int RunSandboxServer(int port, const std::string& data_folder) {
  SandboxData data;
  try {
    data = data_folder.empty() ? DefaultSandboxData() : LoadSandboxData(data_folder);
  } catch (const std::exception& error) {
    std::cerr << "sandbox-server: " << error.what() << "\n";
    return 1;
  }

  // The signals are blocked before the server's threads exist, so all of them inherit the
  // block and this thread alone takes the signal, through sigwait.
  sigset_t stop_signals;
  sigset_t previous;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);

  int code = 0;
  {
    SandboxServer server(std::move(data));
    try {
      server.Start(port);
      std::cout << "Sandbox provider at " << server.BaseUrl() << " (host page " << server.BaseUrl()
                << kHostPagePath << "). Ctrl+C stops it." << std::endl;
      int signal = 0;
      sigwait(&stop_signals, &signal);
    } catch (const std::exception& error) {
      std::cerr << "sandbox-server: " << error.what() << "\n";
      code = 1;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return code;
}

}  // namespace tarnwick::sandbox
