// The password change exchange: the old password and the new one twice, as a form post; the
// server decides whether the new password is acceptable.
#pragma once

#include <string>
#include <vector>

#include "platform/http_client_encoding.h"
#include "server/transport.h"
#include "settings/session_identity.h"
#include "support/xml_document.h"

namespace tarnwick {

struct PasswordChangeAnswer {
  bool changed = false;
  // The server's reason for a refusal; "Undefined error." when it gave none or the answer
  // was not XML.
  std::string message;
};

// The form fields in the order the server's page reads them: PID, SID, UID, OldPass,
// NewPass, NewPass2. The transport percent-encodes them, so a password holding "&" or "+"
// arrives as typed.
std::vector<FormField> PasswordChangeFields(const SessionIdentity& identity,
                                            const std::string& old_password,
                                            const std::string& new_password,
                                            const std::string& confirmation);

// Reads the server's answer: changed when response/loschangepassword says "SUCCESS" in any
// letter case.
PasswordChangeAnswer ReadPasswordChangeAnswer(const XmlDocument& answer);

// Posts the change to the identity's server and reads the answer from a document of its
// own. A transport failure raises ControlError.
PasswordChangeAnswer PostPasswordChange(ServerTransport& transport, const SessionIdentity& identity,
                                        const std::string& old_password,
                                        const std::string& new_password,
                                        const std::string& confirmation);

}  // namespace tarnwick
