// The sandbox provider's data: defaults, the data folder, lookups and the product file.
#include "app/sandbox/sandbox_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "support/ascii_text.h"

namespace tarnwick::sandbox {
namespace {

// Served as the LOS list unless the data folder holds a LOSList.XML; lines end in CR LF.
constexpr const char* kDefaultLosList =
    "<?xml version=\"1.0\"?>\r\n"
    "<root>\r\n"
    "  <pointhelp>help/point.html</pointhelp>\r\n"
    "  <loslist>\r\n"
    "    <los>\r\n"
    "      <name>x12demo</name>\r\n"
    "      <description>X12 Demonstration LOS</description>\r\n"
    "      <inisection>X12DEMO</inisection>\r\n"
    "      <install>setup/x12demo-setup.exe</install>\r\n"
    "      <version>1.0</version>\r\n"
    "      <date>3/14/2024</date>\r\n"
    "      <helpurl>help/x12demo.html</helpurl>\r\n"
    "    </los>\r\n"
    "    <los>\r\n"
    "      <name>harborlos</name>\r\n"
    "      <description>Harbor Lending Desk (X12)</description>\r\n"
    "      <inisection>HARBOR</inisection>\r\n"
    "      <install>setup/harbor-x12-setup.exe</install>\r\n"
    "      <version>2.3</version>\r\n"
    "      <date>11/2/2023</date>\r\n"
    "      <helpurl>help/harbor.html</helpurl>\r\n"
    "    </los>\r\n"
    "  </loslist>\r\n"
    "</root>\r\n";

// The first `count` characters of UTF-8 text.
std::string Utf8Prefix(std::string_view text, size_t count) {
  // Counts only bytes that begin a character (not 10xxxxxx continuation bytes) and stops at the
  // start of character count+1. For "Renée" with count 4: R, e, n, 0xC3 make four starts, 0xA9 is
  // skipped, and the final "e" is the fifth start, so end is 5 and the result is "René" in 5
  // bytes. A count of 0 gives "", and a shorter text comes back whole.
  size_t end = 0;
  for (size_t seen = 0; end < text.size(); ++end) {
    const bool starts_character = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    if (starts_character && seen++ == count) break;
  }
  return std::string(text.substr(0, end));
}

// Read in binary mode so CR LF line ends reach the workstation unchanged; nullopt only when the
// file cannot be opened.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names compare without regard to case; an unknown name throws, and LoadSandboxData adds the
// sandbox.json path to that message.
AccountState StateNamed(const std::string& name) {
  static const std::pair<const char*, AccountState> kNames[] = {
      {"good", AccountState::kGood},       {"expiring", AccountState::kExpiring},
      {"expired", AccountState::kExpired}, {"suspended", AccountState::kSuspended},
      {"invalid", AccountState::kInvalid}, {"on hold", AccountState::kOnHold},
  };
  for (const auto& [text, state] : kNames) {
    if (EqualNoCase(name, text)) return state;
  }
  throw std::runtime_error(fmt::format(
      "unknown account state \"{}\" (good, expiring, expired, suspended, invalid, on hold)", name));
}

// Replaces the defaults with what sandbox.json gives.
void ApplyJson(const nlohmann::json& json, SandboxData& data) {
  // Each key that is present replaces the whole default list, even with an empty array; an absent
  // key keeps the defaults. Fields read with at() are required and throw when missing, while
  // value() fields fall back to the given default.
  if (json.contains("subscribers")) {
    data.subscribers.clear();
    for (const auto& item : json.at("subscribers")) {
      data.subscribers.push_back({item.at("provider").get<std::string>(),
                                  item.at("subscriber").get<std::string>(),
                                  item.value("card_types", std::vector<std::string>{})});
    }
  }
  if (json.contains("accounts")) {
    data.accounts.clear();
    for (const auto& item : json.at("accounts")) {
      SandboxAccount account{item.at("provider").get<std::string>(),
                             item.at("subscriber").get<std::string>(),
                             item.at("user").get<std::string>(),
                             item.at("password").get<std::string>(),
                             item.value("name", std::string()),
                             item.value("user_type", std::string("User")),
                             StateNamed(item.value("state", std::string("good"))),
                             std::nullopt};
      // Without "message" the account keeps no message of its own.
      if (item.contains("message")) account.message = item.at("message").get<std::string>();
      data.accounts.push_back(std::move(account));
    }
  }
  if (json.contains("products")) {
    data.products.clear();
    for (const auto& item : json.at("products")) {
      // A product without "name" takes its id as its name, which is what an X12 order must then
      // give after "REF~55~".
      data.products.push_back(
          {item.at("id").get<std::string>(), item.value("name", item.at("id").get<std::string>()),
           item.at("description").get<std::string>(), item.value("require_card", false),
           item.value("guid", std::string())});
    }
  }
  if (json.contains("product_timestamp")) {
    data.product_timestamp = json.at("product_timestamp").get<std::string>();
  }
}

// Reads one number of a stamp; false when there is none.
bool ReadNumber(std::string_view& text, int& value) {
  // Takes at most four digits, so "12345" yields 1234 and leaves "5" behind, which then fails the
  // following separator or end check in StampOrder. value is reset first so a failed read leaves
  // 0.
  size_t used = 0;
  value = 0;
  while (used < text.size() && used < 4 && std::isdigit(static_cast<unsigned char>(text[used]))) {
    value = value * 10 + (text[used++] - '0');
  }
  text.remove_prefix(used);
  return used > 0;
}

// Consumes `expected` only when it is the next character; nothing is consumed otherwise.
bool Skip(std::string_view& text, char expected) {
  if (text.empty() || text.front() != expected) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

SandboxData DefaultSandboxData() {
  SandboxData data;
  data.subscribers = {
      {"DEMO", "0", {}},
      {"DEMO", "1001", {"VISA", "MC", "AMEX", "DISC"}},
      {"DEMO", "1002", {"VISA", "XYZ", "AMEX"}},
  };
  const auto good = AccountState::kGood;
  // The first name is split into two literals because "\xA9e" would be read as one longer hex
  // escape. The "o'neil & co" account holds characters that need escaping in URLs and XML.
  data.accounts = {
      {"DEMO",
       "1001",
       "officer",
       "Pass1234",
       "Ren\xC3\xA9"
       "e M\xC3\xBCller",
       "User",
       good,
       {}},
      {"DEMO", "1001", "super", "Super123", "Sam Supervisor", "Supervisor", good, {}},
      {"DEMO", "1001", "expiring", "Soon1234", "Eve Expiring", "User", AccountState::kExpiring, {}},
      {"DEMO", "1001", "expired", "Old12345", "Ed Expired", "User", AccountState::kExpired, {}},
      {"DEMO",
       "1001",
       "suspended",
       "Pass1234",
       "Sue Suspended",
       "User",
       AccountState::kSuspended,
       {}},
      {"DEMO", "1001", "invalid", "Pass1234", "Ivan Invalid", "User", AccountState::kInvalid, {}},
      {"DEMO", "1001", "o'neil & co", "&=+% <x1", "Owen O'Neil", "User", good, {}},
      {"DEMO", "1002", "clerk", "Clerk123", "Carl Clerk", "User", good, {}},
      {"DEMO", "1002", "onhold", "Pass1234", "Olga Onhold", "User", AccountState::kOnHold, {}},
      {"DEMO", "0", "admin", "Admin123", "Ada Admin", "Administrator", good, {}},
  };
  // Products 103 and 104 require a card, so an order for them without one is refused.
  data.products = {
      {"101", "SINGLE", "Single Bureau Report", false, "{6F1C2A10-0001-4B7E-9A3C-5D2E8F7A0101}"},
      {"102", "TRIMERGE", "Tri-Merge Report", false, "{6F1C2A10-0002-4B7E-9A3C-5D2E8F7A0102}"},
      {"103", "RESCORE", "Rapid Rescore", true, "{6F1C2A10-0003-4B7E-9A3C-5D2E8F7A0103}"},
      {"104", "PREQUAL", "Pre-Qualification Report", true,
       "{6F1C2A10-0004-4B7E-9A3C-5D2E8F7A0104}"},
  };
  // The same "M/D/YYYY h:mm:ss AM" form that StampOrder reads.
  data.product_timestamp = "3/14/2024 9:30:00 AM";
  data.los_list = kDefaultLosList;
  return data;
}

// Starts from the defaults, so any file the folder lacks keeps its default. A JSON parse or field
// error is rethrown with the sandbox.json path in front.
SandboxData LoadSandboxData(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error(fmt::format("{}: no such folder", folder.string()));
  }
  SandboxData data = DefaultSandboxData();
  const std::filesystem::path json_path = folder / "sandbox.json";
  if (std::optional<std::string> text = ReadWholeFile(json_path)) {
    try {
      ApplyJson(nlohmann::json::parse(*text), data);
    } catch (const std::exception& error) {
      throw std::runtime_error(fmt::format("{}: {}", json_path.string(), error.what()));
    }
  }
  // Once set, ProductIniText sends this text verbatim and ProductIniTimestamp reads the stamp out
  // of it.
  if (std::optional<std::string> ini = ReadWholeFile(folder / "Product.ini"))
    data.product_ini = ini;
  if (std::optional<std::string> list = ReadWholeFile(folder / "LOSList.XML")) {
    data.los_list = *list;
  }
  return data;
}

const SandboxAccount* FindAccount(const SandboxData& data, std::string_view provider_id,
                                  std::string_view subscriber_id, std::string_view user_id) {
  for (const SandboxAccount& account : data.accounts) {
    if (account.provider_id == provider_id && account.subscriber_id == subscriber_id &&
        account.user_id == user_id) {
      return &account;
    }
  }
  return nullptr;
}

// Reuses the const search; the cast removes const only from an element of the non-const data
// passed in.
SandboxAccount* FindAccount(SandboxData& data, std::string_view provider_id,
                            std::string_view subscriber_id, std::string_view user_id) {
  return const_cast<SandboxAccount*>(
      FindAccount(static_cast<const SandboxData&>(data), provider_id, subscriber_id, user_id));
}

const SandboxSubscriber* FindSubscriber(const SandboxData& data, std::string_view provider_id,
                                        std::string_view subscriber_id) {
  for (const SandboxSubscriber& subscriber : data.subscribers) {
    if (subscriber.provider_id == provider_id && subscriber.subscriber_id == subscriber_id) {
      return &subscriber;
    }
  }
  return nullptr;
}

const SandboxProduct* FindProductById(const SandboxData& data, std::string_view id) {
  for (const SandboxProduct& product : data.products) {
    if (product.id == id) return &product;
  }
  return nullptr;
}

const SandboxProduct* FindProductByName(const SandboxData& data, std::string_view name) {
  for (const SandboxProduct& product : data.products) {
    if (EqualNoCase(product.name, name)) return &product;
  }
  return nullptr;
}

bool MayWork(const SandboxData& data, std::string_view provider_id, std::string_view subscriber_id,
             std::string_view user_id, std::string_view password) {
  const SandboxAccount* account = FindAccount(data, provider_id, subscriber_id, user_id);
  // Only kGood and kExpiring may work, so an expired, suspended, invalid or on-hold account is
  // refused even with the right password.
  return account && account->password == password &&
         (account->state == AccountState::kGood || account->state == AccountState::kExpiring);
}

std::string ProductIniText(const SandboxData& data) {
  if (data.product_ini) return *data.product_ini;
  std::string ini = fmt::format("[Description]\r\nTimeStamp={}\r\n\r\n", data.product_timestamp);
  // Descriptions that share their first 20 characters share one options section; the first
  // product's options stand for all of them.
  std::set<std::string> option_sections;
  for (const SandboxProduct& product : data.products) {
    // The prefix is taken in UTF-8 characters, not bytes. With the defaults, "Single Bureau
    // Report" is exactly 20 characters and stays whole, while "Pre-Qualification Report" becomes
    // "Pre-Qualification Re UI Options".
    const std::string section = Utf8Prefix(product.description, 20) + " UI Options";
    if (!option_sections.insert(section).second) continue;
    ini +=
        fmt::format("[{}]\r\nOptions=ProductOptions.asp?ProductID={}&RequireCreditCard={}\r\n\r\n",
                    section, product.id, product.require_card ? "Y" : "N");
  }
  // One GUID section per product, keyed by name; a repeated name gives a repeated section.
  for (const SandboxProduct& product : data.products) {
    ini += fmt::format("[{} GUID]\r\nGuid={}\r\n\r\n", product.name, product.guid);
  }
  return ini;
}

std::string ProductIniTimestamp(const SandboxData& data) {
  // The stamp comes from the product_timestamp field only when the file is made from the products.
  if (!data.product_ini) return data.product_timestamp;
  // "TimeStamp" of section "Description", both names without regard to case.
  std::istringstream lines(*data.product_ini);
  bool in_description = false;
  for (std::string line; std::getline(lines, line);) {
    // Strips the CR of CR LF lines, since getline splits only at LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      in_description = EqualNoCase(line, "[Description]");
    } else if (in_description && line.size() > 10 &&
               EqualNoCase(line.substr(0, 10), "TimeStamp=")) {
      return line.substr(10);
    }
  }
  // With no stamp found the result is "", which StampOrder rejects, so IsNewer sends the file
  // every time.
  return "";
}

// For example, "3/14/2024 9:30:00 AM" gives 20240314093000. Without a time part, hour, minute and
// second stay 0.
std::optional<long long> StampOrder(std::string_view stamp) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(stamp, month) || !Skip(stamp, '/') || !ReadNumber(stamp, day) ||
      !Skip(stamp, '/') || !ReadNumber(stamp, year)) {
    return std::nullopt;
  }
  if (Skip(stamp, ' ')) {
    if (!ReadNumber(stamp, hour) || !Skip(stamp, ':') || !ReadNumber(stamp, minute)) {
      return std::nullopt;
    }
    // Seconds are optional, but a ":" must be followed by digits.
    if (Skip(stamp, ':') && !ReadNumber(stamp, second)) return std::nullopt;
    if (Skip(stamp, ' ')) {
      const bool pm = EqualNoCase(stamp, "PM");
      if (!pm && !EqualNoCase(stamp, "AM")) return std::nullopt;
      if (hour < 1 || hour > 12) return std::nullopt;
      // Maps the 12-hour clock: 12 AM becomes 0 and 12 PM stays 12, while 1 PM becomes 13.
      hour = hour % 12 + (pm ? 12 : 0);
      // The AM/PM word was compared as the whole rest of the text, so nothing is left to check.
      stamp = {};
    }
  }
  // Any leftover text fails. The day is only checked to lie within 1 to 31, whatever the month.
  if (!stamp.empty() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  // Each field takes two decimal places and the year at most four digits, so the result fits in
  // long long and orders by time.
  return ((((year * 100LL + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
}

}  // namespace tarnwick::sandbox
