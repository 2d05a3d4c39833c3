// What the sandbox provider knows: subscribers, accounts, products, the product file and the
// LOS list, from built-in defaults or from a data folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::sandbox {

// How a login with the right password is answered.
enum class AccountState {
  kGood,       // "Success", code "0"
  kExpiring,   // "Success", code "2": the password is about to expire
  kExpired,    // refused, code "-1": the password must be changed first
  kSuspended,  // refused, code "-2"
  kInvalid,    // refused, code "-3"
  kOnHold,     // refused, code "-4": the subscriber's account is on hold
};

struct SandboxSubscriber {
  std::string provider_id;
  std::string subscriber_id;
  std::vector<std::string> card_types;  // codes: "MC", "VISA", "DISC", "AMEX", or any text
};

struct SandboxAccount {
  std::string provider_id;
  std::string subscriber_id;
  std::string user_id;
  std::string password;
  std::string name;
  std::string user_type;  // "User", "Supervisor", "Administrator"
  AccountState state = AccountState::kGood;
  // The login answer's message; without one the state's usual text, and for kInvalid none.
  std::optional<std::string> message;
};

struct SandboxProduct {
  std::string id;
  std::string name;  // the name an X12 order gives after "REF~55~"
  std::string description;
  bool require_card = false;
  std::string guid;
};

// An order the sandbox accepted ("interface/PostLOSRequest.asp").
struct SandboxOrder {
  std::string provider_id;
  std::string subscriber_id;
  std::string user_id;
  std::string los_id;            // "point36", "point43" or "LOSX12"
  std::string product_id;        // the product it was taken for
  std::string order_key;         // Point: the export record's first field, the borrower file
  std::string data;              // the export record or X12 order text, as it came
  std::string card_last_digits;  // the card number's last four digits, "" without a card
  std::string body;              // the whole request document
};

// A finished report waiting in a user's mailbox.
struct SandboxReport {
  std::string provider_id;
  std::string subscriber_id;
  std::string user_id;
  std::string los_id;
  std::string order_key;
  std::string product_id;
  // Point orders: the report record, TAB-separated, with the borrower file and the borrower's
  // last name where that Point version's import reads them (the suggested file name left
  // empty). X12 orders: an X12 200 report naming the order's applicant.
  std::string data;
  // X12 orders: the report's 864 print image; "" for Point orders.
  std::string print_image;
  // The moment the provider has finished it: until then it is in no mailbox answer.
  std::chrono::steady_clock::time_point ready_at = {};
};

// How the mailbox answers, switched by tests and the demo.
struct SandboxMailboxSwitches {
  // Reports handed out per answer; 0 hands out every waiting report at once.
  std::size_t reports_per_answer = 1;
  // Sent as the answer's error element when set (shown under "Credit Card Validation Error!").
  std::optional<std::string> error;
  // Report pages listed as PDF pages instead of HTML pages.
  bool pdf_pages = false;
  // Answers with a page that is not XML and hands out nothing (the general fault switches
  // spoil an answer after its reports were taken out of the mailbox).
  bool invalid_document = false;
  // How long the provider works on a report after its order came (0: it is there at once).
  std::chrono::seconds report_delay{0};
};

struct SandboxData {
  std::vector<SandboxSubscriber> subscribers;
  std::vector<SandboxAccount> accounts;
  std::vector<SandboxProduct> products;
  // The product file's time stamp, "M/D/YYYY h:mm:ss AM".
  std::string product_timestamp;
  // A product file served as it is instead of one made from the products; its time stamp is
  // then its own "TimeStamp" in section "Description".
  std::optional<std::string> product_ini;
  std::string los_list;
  // Accepted orders, oldest first, and the reports they left in the mailbox; those handed
  // out stay readable as report pages ("Tarnwick/Report.asp?ID=n", n counting from 1).
  std::vector<SandboxOrder> orders;
  std::vector<SandboxReport> mailbox;
  std::vector<SandboxReport> delivered;
  SandboxMailboxSwitches mailbox_switches;
};

// Three subscribers of provider "DEMO" ("0" the provider's staff, "1001", "1002"), an account
// in every state, four products and two catalogue LOSes (both X12).
SandboxData DefaultSandboxData();

// The defaults with what a data folder gives: "sandbox.json" (any of "subscribers",
// "accounts", "products", "product_timestamp" replaces the default), "Product.ini" and
// "LOSList.XML" served as they are. Throws std::runtime_error naming the file at fault.
SandboxData LoadSandboxData(const std::filesystem::path& folder);

// Lookups; nullptr when there is none. Identities compare exactly, as typed.
const SandboxAccount* FindAccount(const SandboxData& data, std::string_view provider_id,
                                  std::string_view subscriber_id, std::string_view user_id);
SandboxAccount* FindAccount(SandboxData& data, std::string_view provider_id,
                            std::string_view subscriber_id, std::string_view user_id);
const SandboxSubscriber* FindSubscriber(const SandboxData& data, std::string_view provider_id,
                                        std::string_view subscriber_id);

// The product of that identifier (exactly) or name (without regard to case); nullptr when
// there is none.
const SandboxProduct* FindProductById(const SandboxData& data, std::string_view id);
const SandboxProduct* FindProductByName(const SandboxData& data, std::string_view name);

// True when the account exists, the password is right and the account may work: good or
// about to expire.
bool MayWork(const SandboxData& data, std::string_view provider_id, std::string_view subscriber_id,
             std::string_view user_id, std::string_view password);

// The product file as sent to a workstation, and its time stamp.
std::string ProductIniText(const SandboxData& data);
std::string ProductIniTimestamp(const SandboxData& data);

// Equal without regard to ASCII letter case, as the provider's web server compares names.

// A time stamp "M/D/YYYY[ h:mm[:ss][ AM|PM]]" as a number that orders like the time it names
// (YYYYMMDDhhmmss); nullopt when the text is not such a stamp.
std::optional<long long> StampOrder(std::string_view stamp);

}  // namespace tarnwick::sandbox
