// Whether the desktop session has a message bus.
#include "platform/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>

namespace tarnwick {

std::optional<std::string> MissingSessionBus() {
  // An address that is set and not empty is taken as a bus without trying to connect to it.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return std::nullopt;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime folder is looked at, and only a socket named bus there counts; a
  // plain file of that name still gives the message.
  if (runtime != nullptr && *runtime == '/') {
    struct stat info {};
    const std::string socket = std::string(runtime) + "/bus";
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return std::nullopt;
  }
  return "this session has no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
}

}  // namespace tarnwick
