// The desktop keyring that remembered passwords are kept in where the person's session has
// one.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tarnwick {

// Whose password an entry of the keyring is: the server's base URL and the identity on it.
struct KeyringEntry {
  std::string server;
  std::string identity;
};

// What the keyring answered. `reached` false: no keyring answered (no session bus, none runs,
// the call was stopped or took too long), `problem` says why; the password then stays where
// it was kept before.
struct KeyringAnswer {
  bool reached = false;
  // Lookups: the password, when one is kept for the entry.
  std::optional<std::string> password;
  std::string problem;
};

// A keyring of passwords by entry. Calls may be made from any thread; each returns within a
// few seconds, at once when `stop` is stopped.
class PasswordKeyring {
 public:
  virtual ~PasswordKeyring() = default;

  // Keeps the password for the entry, in place of any kept before.
  virtual KeyringAnswer Store(const KeyringEntry& entry, std::string_view password,
                              std::stop_token stop) = 0;
  // The password kept for exactly this server and identity.
  virtual KeyringAnswer Lookup(const KeyringEntry& entry, std::stop_token stop) = 0;
  // Whether a keyring answers at all (a lookup of nothing).
  virtual KeyringAnswer Probe(std::stop_token stop) = 0;
};

// The Secret Service keyring of the person's desktop session (gnome-keyring, KWallet …).
std::unique_ptr<PasswordKeyring> MakeDesktopKeyring();

}  // namespace tarnwick
