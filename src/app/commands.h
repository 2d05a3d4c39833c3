// The command surface of the tarnwick executable.
#pragma once

namespace tarnwick::app {

// Parses argv and runs the command it names; returns the process exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace tarnwick::app
