// The command surface of the tarnwick executable.
#pragma once

#include <span>

#include "app/web/command_surface.h"

namespace tarnwick::app {

// Parses argv and runs the command it names; returns the process exit code. The agent's
// page takes `extra_commands` besides its own (the test agent passes its hooks).
int RunCommandLine(int argc, char** argv, std::span<const web::Command> extra_commands = {});

}  // namespace tarnwick::app
