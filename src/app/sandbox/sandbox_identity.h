// The identity document that the login, order and mailbox requests carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::sandbox {

struct SandboxIdentity {
  std::string provider_id;
  std::string subscriber_id;
  std::string user_id;
  std::string password;
  std::string los_id;  // "" on a login
};

// The identity in root/interfaces/interface/subscriber (and the interface's losid); nullopt
// when the body is not well-formed XML or has no subscriber element.
std::optional<SandboxIdentity> ReadIdentity(std::string_view body);

}  // namespace tarnwick::sandbox
