// The login exchange: the identity document every login, order and mailbox request starts
// from, and ValidateLogin, which sends it and acts on every field of the answer (password
// expiry, account errors, accepted card types, the two rights flags).
#pragma once

#include <string>
#include <string_view>

#include "server/server_session.h"
#include "support/xml_document.h"

namespace tarnwick {

// Texts of the exchange.
inline constexpr const char* kExpiringPasswordTitle = "Change Password?";
inline constexpr const char* kExpiringPasswordDefault = "Your password is about to expire.";
inline constexpr const char* kExpiringPasswordQuestion = "Would you like to update it now?";
inline constexpr const char* kExpiredPasswordTitle = "Password expired!";
inline constexpr const char* kExpiredPasswordText =
    "Your password has expired. Please click OK to change it now";
inline constexpr const char* kInvalidAccountDefault = "Your Account is invalid";
// Settings: the last day the expiry prompt was shown (section "LastLogin").
inline constexpr const char* kPasswordPromptDateKey = "PasswordPromptDate";

// Fills `document` with the identity document:
// <root><interfaces><interface><subscriber><providerid/><subscriberid/><userid/><password/>
// </subscriber>[<losid/>]</interface></interfaces></root>, the losid only when los_id is not
// empty. Values are escaped by the DOM, so "&" or "<" in an identity or password arrives as
// typed.
void BuildLoginDocument(XmlDocument& document, const SessionIdentity& identity,
                        std::string_view los_id);
// The same document as text, with its XML declaration.
std::string BuildLoginXml(const SessionIdentity& identity, std::string_view los_id);

// One login exchange with session.identity; true when the server accepted it. `silent`
// suppresses the refusal messages and the expiry prompt, never the error report. Resets
// and then sets ProviderRights and SupervisorRights, replaces AcceptedCardTypes when the
// answer lists card types, and may show frmChangePassword (expired or expiring password).
bool ValidateLogin(const ServerSession& session, const ServerPorts& ports, bool silent);

// Shows frmChangePassword for the session's identity, modally.
void ShowChangePassword(const ServerSession& session, const ServerPorts& ports);

}  // namespace tarnwick
