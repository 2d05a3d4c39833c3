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

// Adds the base URL to the trusted servers; an empty URL is never trusted.
void TrustServer(SettingsStore& store, std::string_view url);
// True when the base URL, exactly as the page gives it, has been trusted.
bool IsTrustedServer(SettingsStore& store, std::string_view url);

// The remembered password of the identity (section "Login", key UserKey), decoded, when its
// server is trusted; "" otherwise, so the person is asked for it in the login dialog.
std::string RememberedPassword(SettingsStore& store, const SessionIdentity& identity);

}  // namespace tarnwick
