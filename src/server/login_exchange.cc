// The login exchange.
#include "server/login_exchange.h"

#include <algorithm>
#include <cctype>

#include "server/change_password_dialog.h"
#include "server/stored_date.h"
#include "support/ascii_text.h"
#include "support/control_error.h"
#include "support/xml_helpers.h"

namespace tarnwick {
namespace {

// The element is created even for an empty value, so all four subscriber elements are always sent.
// Only a non-empty value gets a text node.
pugi::xml_node AppendText(pugi::xml_node parent, std::string_view name, std::string_view value) {
  pugi::xml_node element = CreateElement(parent, name);
  if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
  return element;
}

// The expiry prompt of a login the server accepted with code "2".
void OfferExpiringPasswordChange(Session& session, const ServerPorts& ports,
                                 const std::string& message, bool silent) {
  const std::string stored = ports.store.GetSetting(kLastLoginSection, kPasswordPromptDateKey, "");
  // Never prompted, or a stored day that cannot be read: as if the last prompt was
  // yesterday. A damaged reminder must not refuse a login the server accepted.
  int days = 1;
  try {
    if (!stored.empty()) {
      // Counts calendar days from the stored day to today. Stored yesterday gives 1 and the prompt
      // shows; stored today gives 0 and it does not. A day in the future gives a negative count
      // and no prompt.
      days = CalendarDaysBetween(StoredDateDay(stored), DayOf(ports.clock.LocalNow()));
    }
  } catch (const ControlError&) {
  }
  // A silent call returns before the day is saved, so the next login that is not silent still
  // prompts.
  if (silent || days < 1) return;
  // Recorded before asking: a person who closes the question is not asked again today.
  ports.store.SaveSetting(kLastLoginSection, kPasswordPromptDateKey,
                          GeneralDate(ports.clock.LocalNow()));
  if (ports.host.MsgBox(message + "\r\n" + kExpiringPasswordQuestion, kVbYesNo | kVbQuestion,
                        kExpiringPasswordTitle) == kVbYes) {
    // The change is only offered: ValidateLogin returns true for this login whatever the person
    // chose.
    ShowChangePassword(session, ports);
  }
}

// The display name of a card type code, nullptr for a code the control does not know.
// Codes match without regard to letter case, as the keys of a keyed list do.
const std::string* CardTypeName(const CardTypeTable& table, const std::string& code) {
  for (const auto& [known, name] : table) {
    // Both sides are lowered on each compare. When the table holds codes differing only by case,
    // the first entry matching wins.
    if (Lower(known) == Lower(code)) return &name;
  }
  return nullptr;
}

// The names of the answer's card type codes; codes the control does not know are left out,
// repeated codes repeat their name.
std::vector<std::string> AcceptedNames(const CardTypeTable& table,
                                       const std::vector<pugi::xml_node>& codes) {
  std::vector<std::string> names;
  for (pugi::xml_node code : codes) {
    if (const std::string* name = CardTypeName(table, GetNodeText(code, ".", ""))) {
      names.push_back(*name);
    }
  }
  return names;
}

LoginVerdict RefusalVerdict(const std::string& code) {
  if (code == "-1") return LoginVerdict::kPasswordExpired;
  if (code == "-2" || code == "-3" || code == "-4") return LoginVerdict::kInvalidAccount;
  // Codes are compared as text, so "-01" or " -1" fall to kRefused.
  return LoginVerdict::kRefused;
}

}  // namespace

void BuildLoginDocument(XmlDocument& document, const SessionIdentity& identity,
                        std::string_view los_id) {
  pugi::xml_node root = document.StartDocument("root", true);
  pugi::xml_node interface = CreateElement(CreateElement(root, "interfaces"), "interface");
  pugi::xml_node subscriber = CreateElement(interface, "subscriber");
  AppendText(subscriber, "providerid", identity.provider_id);
  AppendText(subscriber, "subscriberid", identity.subscriber_id);
  AppendText(subscriber, "userid", identity.user_id);
  AppendText(subscriber, "password", identity.password);
  // The losid goes beside subscriber, inside interface.
  if (!los_id.empty()) AppendText(interface, "losid", los_id);
}

std::string BuildLoginXml(const SessionIdentity& identity, std::string_view los_id) {
  XmlDocument document;
  BuildLoginDocument(document, identity, los_id);
  return document.Xml();
}

LoginAnswer ReadLoginAnswer(const XmlDocument& answer, const CardTypeTable& card_types,
                            std::string_view subscriber_id) {
  LoginAnswer read;
  // An answer that failed to parse keeps the verdict kUnreadable, with no message and neither
  // right.
  if (answer.ParseError().error_code != 0) return read;
  const pugi::xml_node top = answer.Node();
  const std::string code = GetNodeText(top, "root/code", "");
  // Only the exact text "Success" accepts; "success" is read as a refusal.
  if (GetNodeText(top, "root/result", "") != "Success") {
    read.verdict = RefusalVerdict(code);
    read.message = GetNodeText(top, "root/message", kInvalidAccountDefault);
    return read;
  }
  read.verdict = code == "2" ? LoginVerdict::kPasswordExpiring : LoginVerdict::kAccepted;
  read.message = GetNodeText(top, "root/message", kExpiringPasswordDefault);
  // ProviderRights comes from the identity's subscriber id, not from the answer: subscriber "0"
  // gets it on any accepted login.
  read.rights.ProviderRights = subscriber_id == "0";
  const std::string user_type = Lower(GetNodeText(top, "//usertype", ""));
  read.rights.SupervisorRights = user_type == "supervisor" || user_type == "administrator";
  const std::vector<pugi::xml_node> codes = answer.SelectNodes("//cardtype");
  // With no cardtype element, accepted_card_types stays unset and ValidateLogin keeps the
  // session's earlier list. Codes that are all unknown give an empty vector, which replaces that
  // list.
  if (!codes.empty()) read.accepted_card_types = AcceptedNames(card_types, codes);
  return read;
}

LoginAnswer PostLogin(ServerTransport& transport, const SessionIdentity& identity,
                      const CardTypeTable& card_types) {
  XmlDocument answer;
  transport.PostXml(identity.url, kLoginPath, BuildLoginXml(identity, ""), answer);
  return ReadLoginAnswer(answer, card_types, identity.subscriber_id);
}

void ShowChangePassword(Session& session, const ServerPorts& ports) {
  frmChangePassword dialog(session.identity, ports.host, ports.transport);
  ports.host.ShowModal(dialog);
}

bool ValidateLogin(Session& session, const ServerPorts& ports, bool silent) {
  // Rights are reset first, so a refusal, an unreadable answer or a ControlError leaves both
  // false.
  session.Rights = {false, false};
  std::string step;
  try {
    step = "Send XML";
    const LoginAnswer answer =
        PostLogin(ports.transport, session.identity, session.CardTypesByCode);
    step = "ParseResponse";
    switch (answer.verdict) {
      case LoginVerdict::kUnreadable:
        return false;
      case LoginVerdict::kPasswordExpiring:
        OfferExpiringPasswordChange(session, ports, answer.message, silent);
        // An expiring password is still accepted: after the prompt it takes the accepted path.
        [[fallthrough]];
      case LoginVerdict::kAccepted:
        session.Rights = answer.rights;
        if (answer.accepted_card_types) session.AcceptedCardTypes = *answer.accepted_card_types;
        return true;
      case LoginVerdict::kPasswordExpired:
        if (silent || ports.host.MsgBox(kExpiredPasswordText, kVbOkCancel | kVbCritical,
                                        kExpiredPasswordTitle) != kVbOk) {
          return false;
        }
        ShowChangePassword(session, ports);
        // The retry is silent, so a second "-1" returns false without another prompt, and the
        // recursion stops there.
        return ValidateLogin(session, ports, true);
      case LoginVerdict::kInvalidAccount:
        if (!silent) ports.host.MsgBox(answer.message, kVbCritical, "Error");
        return false;
      case LoginVerdict::kRefused:
        return false;
    }
    // Reached only for a value outside the enum's cases.
    return false;
  } catch (const ControlError& error) {
    ports.host.MsgBox(FormatErrorReport(error, step, "ValidateLogin"), kVbCritical, "Error");
    return false;
  }
}

}  // namespace tarnwick
