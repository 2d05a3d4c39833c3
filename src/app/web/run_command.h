// The "run" command: the agent itself, serving the control's face on 127.0.0.1 until
// SIGINT or SIGTERM.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/web/web_host.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tarnwick::web {

struct RunCommandOptions {
  WebHostOptions host;
  std::vector<std::string> allow_origins;  // as typed; checked by RunAgent
  bool open = false;
  // The controls stop after reading their properties (tests of the face alone).
  bool no_startup = false;
  // Desktop notices (notify = false in agent.conf turns them off).
  bool notify = true;
  // Remembered passwords in the desktop keyring (not the demo's, which are its own).
  bool desktop_keyring = true;
  // Runs once the agent listens, after its own address is printed (the demo prints its page).
  std::function<void(const WebHost&)> on_started;
};

// Adds the command's options: --port, --open, --url, --provider, --subscriber, --user,
// --allow-origin (repeatable), --print-to and the hidden --no-startup. For the doctor, the
// options it does not look at are taken but left out of its help.
void AddRunOptions(CLI::App& command, RunCommandOptions& options, bool for_doctor = false);

// Starts the web host, prints the address to open (and opens it with the desktop's browser
// when asked), serves until SIGINT or SIGTERM and tears every control down. Returns the
// process exit code.
int RunAgent(RunCommandOptions options);

}  // namespace tarnwick::web
