// "Tarnwick/Login.asp": checks the identity document and answers with the login result, the
// password's expiry, the subscriber's card types and the user's type.
#include <fmt/format.h>

#include "app/sandbox/sandbox_endpoints.h"
#include "app/sandbox/sandbox_identity.h"

namespace tarnwick::sandbox {
namespace {

// Refusal codes beyond those the workstation gives a message of its own.
constexpr const char* kCodeBadPassword = "-5";
// Given when the request body does not yield an identity.
constexpr const char* kCodeUnreadable = "-9";

// Always writes result and code; the message element is written only when a message is given.
void Refuse(pugi::xml_node root, const char* code, const std::optional<std::string>& message) {
  AppendText(root, "result", "Failure");
  AppendText(root, "code", code);
  if (message) AppendText(root, "message", *message);
}

// Fills root for an account whose password was right.
void AnswerAccount(const SandboxData& data, const SandboxAccount& account, pugi::xml_node root) {
  // An account's own message, when it has one, replaces the usual text for its state. Either way
  // the result is never nullopt.
  auto message_or = [&account](std::string usual) {
    return account.message ? account.message : std::optional<std::string>(std::move(usual));
  };
  switch (account.state) {
    case AccountState::kExpired:
      return Refuse(root, "-1", message_or("Your password has expired."));
    case AccountState::kSuspended:
      return Refuse(root, "-2",
                    message_or("This user has been suspended. Please call your administrator."));
    case AccountState::kInvalid:
      // An invalid account has no usual text, so without a message of its own the answer carries
      // only result and code.
      return Refuse(root, "-3", account.message);
    case AccountState::kOnHold:
      return Refuse(root, "-4",
                    message_or("Your company's account is on hold. Please call "
                               "customer service."));
    case AccountState::kGood:
    case AccountState::kExpiring:
      break;
  }
  // An expiring password still logs in, with code 2 rather than 0 and a warning as the message.
  const bool expiring = account.state == AccountState::kExpiring;
  AppendText(root, "result", "Success");
  AppendText(root, "code", expiring ? "2" : "0");
  // The dereference relies on message_or never returning nullopt.
  AppendText(root, "message",
             *(expiring ? message_or("Your password will expire in 3 days.")
                        : message_or(fmt::format("Welcome, {}.", account.name))));
  AppendText(root, "usertype", account.user_type);
  const SandboxSubscriber* subscriber =
      FindSubscriber(data, account.provider_id, account.subscriber_id);
  // The cardtypes element is left out when the subscriber is not found or accepts no card types.
  if (subscriber && !subscriber->card_types.empty()) {
    pugi::xml_node card_types = root.append_child("cardtypes");
    for (const std::string& code : subscriber->card_types) AppendText(card_types, "cardtype", code);
  }
}

}  // namespace

// The answer always has a root element, and every outcome, refusals included, goes back as an XML
// reply.
SandboxReply HandleLogin(SandboxState& state, const SandboxCall& call) {
  pugi::xml_document answer;
  pugi::xml_node root = answer.append_child("root");
  const std::optional<SandboxIdentity> identity = ReadIdentity(call.body);
  if (!identity) {
    Refuse(root, kCodeUnreadable, "The login document could not be read.");
    return XmlReply(answer);
  }
  // Only reads the data, so logging in never changes an account, not even an expired one.
  state.Read([&](const SandboxData& data) {
    const SandboxAccount* account =
        FindAccount(data, identity->provider_id, identity->subscriber_id, identity->user_id);
    // An unknown account and a wrong password get the same code and message.
    if (!account || account->password != identity->password) {
      Refuse(root, kCodeBadPassword, "Invalid user name or password.");
    } else {
      AnswerAccount(data, *account, root);
    }
  });
  return XmlReply(answer);
}

}  // namespace tarnwick::sandbox
