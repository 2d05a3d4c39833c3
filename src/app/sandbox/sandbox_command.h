// The "sandbox-server" command: the sandbox provider as a process of its own.
#pragma once

#include <optional>
#include <string>

#include "app/sandbox/sandbox_server.h"

namespace tarnwick::sandbox {

// Serves on 127.0.0.1:port (0: any free port) with the built-in data or, when data_folder
// is not empty, the data of that folder, over https when `tls` is given; prints the base URL
// and runs until SIGINT or SIGTERM. Returns the process exit code.
int RunSandboxServer(int port, const std::string& data_folder,
                     const std::optional<SandboxTls>& tls = std::nullopt);

}  // namespace tarnwick::sandbox
