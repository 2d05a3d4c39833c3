// The password change exchange.
#include "server/change_password.h"

#include "support/ascii_text.h"
#include "support/xml_helpers.h"

namespace tarnwick {

std::vector<FormField> PasswordChangeFields(const SessionIdentity& identity,
                                            const std::string& old_password,
                                            const std::string& new_password,
                                            const std::string& confirmation) {
  return {{"PID", identity.provider_id}, {"SID", identity.subscriber_id},
          {"UID", identity.user_id},     {"OldPass", old_password},
          {"NewPass", new_password},     {"NewPass2", confirmation}};
}

PasswordChangeAnswer PostPasswordChange(ServerTransport& transport, const SessionIdentity& identity,
                                        const std::string& old_password,
                                        const std::string& new_password,
                                        const std::string& confirmation) {
  XmlDocument answer;
  // `answer` is filled by the transport. Any ControlError it raises leaves this function without
  // being caught.
  transport.PostForm(identity.url, kChangePasswordPath,
                     PasswordChangeFields(identity, old_password, new_password, confirmation),
                     answer);
  return ReadPasswordChangeAnswer(answer);
}

PasswordChangeAnswer ReadPasswordChangeAnswer(const XmlDocument& answer) {
  // A missing node reads as "", so an answer that is not XML or has no verdict counts as not
  // changed.
  const std::string verdict = GetNodeText(answer.Node(), "response/loschangepassword", "");
  // The message is read even on success, when it falls back to "Undefined error." if the server
  // sent none.
  return {EqualNoCase(verdict, "SUCCESS"),
          GetNodeText(answer.Node(), "response/message", "Undefined error.")};
}

}  // namespace tarnwick
