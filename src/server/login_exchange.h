// The login exchange: the identity document every login, order and mailbox request starts
// from, the reading of the server's answer, and ValidateLogin, which sends the document and
// acts on the answer (password expiry, account errors, accepted card types, the rights).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/session.h"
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

// What the server said of a login.
enum class LoginVerdict {
  kUnreadable,        // the answer is not well-formed XML
  kAccepted,          // result "Success"
  kPasswordExpiring,  // result "Success", code "2": accepted, the password soon expires
  kPasswordExpired,   // refused with code "-1"
  kInvalidAccount,    // refused with code "-2", "-3" or "-4"
  kRefused,           // refused for any other reason
};

struct LoginAnswer {
  LoginVerdict verdict = LoginVerdict::kUnreadable;
  // root/message; when it is missing, the default text of an expiring password (accepted)
  // or of an invalid account (refused).
  std::string message;
  // Accepted: ProviderRights for subscriber "0", SupervisorRights for the user types
  // "supervisor" and "administrator" (any letter case). Otherwise neither.
  LoginRights rights{false, false};
  // The display names of the card types the answer lists (any "cardtype" element), codes
  // matched without regard to letter case, unknown codes left out, repeats repeated; none
  // when the answer lists no card type or was not accepted.
  std::optional<std::vector<std::string>> accepted_card_types;

  bool Accepted() const {
    return verdict == LoginVerdict::kAccepted || verdict == LoginVerdict::kPasswordExpiring;
  }
};

// Reads a login answer for the identity's subscriber against the card types the control
// knows.
LoginAnswer ReadLoginAnswer(const XmlDocument& answer, const CardTypeTable& card_types,
                            std::string_view subscriber_id);

// Sends the identity document (without a LOS id) and reads the server's answer against the
// card types the control knows. A transport failure raises ControlError.
LoginAnswer PostLogin(ServerTransport& transport, const SessionIdentity& identity,
                      const CardTypeTable& card_types);

// One login exchange with session.identity; true when the server accepted it. `silent` suppresses
// the refusal messages and the expiry prompt, never the error report. Resets and then sets
// session.Rights, replaces AcceptedCardTypes when the answer lists card types, and may show
// frmChangePassword (expired or expiring password).
bool ValidateLogin(Session& session, const ServerPorts& ports, bool silent);

// Shows frmChangePassword for the session's identity, modally.
void ShowChangePassword(Session& session, const ServerPorts& ports);

}  // namespace tarnwick
