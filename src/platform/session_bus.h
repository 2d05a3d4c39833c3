// The desktop session's message bus, which the keyring and the desktop's notices are on.
#pragma once

#include <optional>
#include <string>

namespace tarnwick {

// Why the session bus cannot be reached, told without trying it: DBUS_SESSION_BUS_ADDRESS is
// unset and $XDG_RUNTIME_DIR/bus is no socket. nullopt when there may be one.
std::optional<std::string> MissingSessionBus();

}  // namespace tarnwick
