// "Tarnwick/LOSChangePassword.asp": a form post with the old password and the new one twice;
// the server, not the workstation, holds the rules a new password must meet.
#include <algorithm>
#include <cctype>

#include "app/sandbox/sandbox_endpoints.h"

namespace tarnwick::sandbox {
namespace {

constexpr size_t kShortest = 6;
constexpr size_t kLongest = 10;  // what the workstation's password boxes take

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "été1234" is 9 bytes but 7
// characters.
size_t CharacterCount(const std::string& text) {
  return std::count_if(text.begin(), text.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Why the change is refused, or "" when it may be made.
std::string Refusal(const SandboxAccount* account, const std::string& old_password,
                    const std::string& new_password, const std::string& confirmation) {
  // Checked first, so an unknown account and a wrong password get the same answer.
  if (!account || account->password != old_password) return "The old password is not correct.";
  // Expired and expiring passwords may be changed. Accounts in any other state, such as suspended,
  // invalid or on hold, may not.
  if (account->state != AccountState::kGood && account->state != AccountState::kExpiring &&
      account->state != AccountState::kExpired) {
    return "The password of this account cannot be changed. Please call customer service.";
  }
  // From here on the new password equals its confirmation, so the length and content rules need
  // check only one of them.
  if (new_password != confirmation) return "The new password and its confirmation differ.";
  const size_t length = CharacterCount(new_password);
  if (length < kShortest || length > kLongest) {
    return "The new password must be 6 to 10 characters long.";
  }
  // Each byte is passed as unsigned char, so bytes above 127 are valid arguments to isalpha and
  // isdigit.
  auto has = [&new_password](int (*test)(int)) {
    return std::any_of(new_password.begin(), new_password.end(),
                       [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
  };
  if (!has(&isalpha) || !has(&isdigit)) {
    return "The new password must hold at least one letter and one digit.";
  }
  if (new_password == old_password) return "The new password must differ from the old one.";
  return "";
}

}  // namespace

SandboxReply HandleChangePassword(SandboxState& state, const SandboxCall& call) {
  // The lookup, the checks and the update run inside one Change call on the shared data, and the
  // refusal text comes back out of it.
  const std::string refusal = state.Change([&call](SandboxData& data) {
    SandboxAccount* account =
        FindAccount(data, call.Value("PID"), call.Value("SID"), call.Value("UID"));
    std::string why =
        Refusal(account, call.Value("OldPass"), call.Value("NewPass"), call.Value("NewPass2"));
    if (why.empty()) {
      // account is non-null here, since Refusal refuses a missing account. Setting kGood clears an
      // expiring or expired state, so the next login succeeds without a warning.
      account->password = call.Value("NewPass");
      account->state = AccountState::kGood;
    }
    return why;
  });
  pugi::xml_document answer;
  pugi::xml_node response = answer.append_child("response");
  // loschangepassword holds SUCCESS or FAILURE. On failure the message is the refusal text.
  AppendText(response, "loschangepassword", refusal.empty() ? "SUCCESS" : "FAILURE");
  AppendText(response, "message", refusal.empty() ? "Your password has been changed." : refusal);
  return XmlReply(answer);
}

}  // namespace tarnwick::sandbox
