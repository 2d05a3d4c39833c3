// A real second user of the machine, for tests of what another user may not do. Made on first
// use when the tests run as root (they are skipped otherwise).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tarnwick::testing {

inline constexpr const char* kOtherUserName = "tarnwick-other";

// The second user's uid, made when missing; nullopt when the tests do not run as root or the
// user cannot be made.
std::optional<uid_t> OtherUser();

// Runs a shell command as the second user (runuser); its exit status.
int RunAsOtherUser(const std::string& command);

}  // namespace tarnwick::testing
