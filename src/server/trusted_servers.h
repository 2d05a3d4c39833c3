// The servers this workstation trusts with a remembered password. A page can point the
// control at any server; only a server that the person logged in to by typing the password
// (or that an administrator named with --trust) gets the remembered password without the
// person seeing the login dialog first.
#pragma once

#include <string>
#include <string_view>

#include "settings/session_identity.h"
#include "settings/settings_store.h"

namespace tarnwick {

// Section of the settings store: one key per trusted base URL, value "True".
inline constexpr std::string_view kTrustedServersSection = "TrustedServers";
// Beside each remembered password (section "Login", key UserKey): the server and identity
// it was accepted for, as "URL=…&ProviderID=…&SubscriberID=…&UserID=…" (percent-encoded),
// since different identities can share a UserKey.
inline constexpr std::string_view kLoginServerSection = "LoginServer";

// Adds the base URL to the trusted servers; an empty URL is never trusted.
void TrustServer(SettingsStore& store, std::string_view url);
// True when the base URL, exactly as the page gives it, has been trusted.
bool IsTrustedServer(SettingsStore& store, std::string_view url);

// Remembers the identity's password for its server and identity, and trusts that server: a
// login the person typed and the server accepted.
void RememberPassword(SettingsStore& store, const SessionIdentity& identity);

// The remembered password of the identity, decoded, when it was remembered for this very
// server URL and identity and that server is trusted; "" otherwise (also for a password
// remembered without its server), so the person is asked for it in the login dialog.
std::string RememberedPassword(SettingsStore& store, const SessionIdentity& identity);

}  // namespace tarnwick
