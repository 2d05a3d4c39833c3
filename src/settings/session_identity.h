// Who is using the control: the identity the page gives, the password and the server.
#pragma once

#include <string>

namespace tarnwick {

// The caller's identity, carried by every exchange with the provider's server.
struct SessionIdentity {
  std::string provider_id;
  std::string subscriber_id;
  std::string user_id;
  std::string password;  // in plain form, in memory only
  std::string url;       // the server's base address, ending in "/"
};

// The key of every per-user value in the settings store: the three identifiers joined with
// no separator. Provider 12 with subscriber 0 and provider 1 with subscriber 20 give the
// same key for the same user; existing stores rely on exactly this form.
inline std::string UserKey(const SessionIdentity& identity) {
  return identity.provider_id + identity.subscriber_id + identity.user_id;
}

}  // namespace tarnwick
