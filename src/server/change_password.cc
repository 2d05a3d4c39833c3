// The password change exchange.
#include "server/change_password.h"

#include <algorithm>
#include <cctype>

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
  transport.PostForm(identity.url, kChangePasswordPath,
                     PasswordChangeFields(identity, old_password, new_password, confirmation),
                     answer);
  return ReadPasswordChangeAnswer(answer);
}

PasswordChangeAnswer ReadPasswordChangeAnswer(const XmlDocument& answer) {
  std::string verdict = GetNodeText(answer.Node(), "response/loschangepassword", "");
  std::transform(verdict.begin(), verdict.end(), verdict.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return {verdict == "SUCCESS", GetNodeText(answer.Node(), "response/message", "Undefined error.")};
}

}  // namespace tarnwick
