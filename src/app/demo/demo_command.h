// The "demo" command: the sandbox provider and the agent side by side on 127.0.0.1, with a
// sample Point installation, a sample X12 LOS beside it, and a demo user whose password is
// remembered.
#pragma once

#include "app/web/run_command.h"

namespace tarnwick::demo {

struct DemoOptions {
  int sandbox_port = 8480;
  // The demo user works with the sample X12 LOS instead of Point.
  bool x12 = false;
  web::RunCommandOptions run;
};

// Lays out the workspace, starts the sandbox, prepares the demo user's settings, prints the
// sandbox's page that embeds the control and runs the agent until SIGINT or SIGTERM. The
// options' own on_started runs after the demo's lines are printed.
int RunDemo(DemoOptions options);

}  // namespace tarnwick::demo
