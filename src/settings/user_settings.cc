// The table of user settings and the loops that load and save it.
#include "settings/user_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>

#include "platform/settings_backend.h"
#include "settings/workstation_settings.h"
#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

// The member of UserSettings a row fills; its type says how the stored text reads.
using Field =
    std::variant<std::string UserSettings::*, bool UserSettings::*, std::int16_t UserSettings::*>;

// What a save does with an empty text value.
enum class WhenEmpty {
  kWrite,       // store ""
  kKeepStored,  // skip it in SaveUserSettings so the stored value stays (defaults: write)
  kRemove,      // store "" and then delete the value, so the next load falls back a level
};

// One setting. A per-user row (no section given) is stored in the section named after the
// setting under the UserKey, and has a workstation default under its own name. A
// workstation row is stored in its fixed section and key, and has a workstation default only
// when defaults_key is set.
struct SettingRow {
  std::string_view name;
  Field field;
  std::string_view builtin;  // the built-in default, as stored text
  int load_step;             // place in LoadUserSettings' reading order
  std::string_view section = {};
  std::string_view key = {};
  std::string_view defaults_key = {};
  WhenEmpty when_empty = WhenEmpty::kWrite;
  bool trimmed = false;  // leading and trailing blanks dropped on load
};

using S = UserSettings;

// Every setting, in the order SaveUserSettings and SaveWorkstationDefaults write them.
// Loading reads them in load_step order instead; both orders are part of the behaviour: a
// failing setting stops a load after the earlier ones, and the defaults section lists its
// values in the order they were first written.
constexpr SettingRow kSettingTable[] = {
    {"DefaultProductID", &S::DefaultProductID, "", 1},
    {"PromptForProduct", &S::PromptForProduct, "True", 2},
    {"PromptForCreditCard", &S::PromptForCreditCard, "False", 3},
    {"IncludeZeroBalances", &S::IncludeZeroBalances, "False", 4},
    {"AutoviewReports", &S::AutoviewReports, "True", 5},
    {"InterfaceFile", &S::InterfaceFile, "", 6},
    {"UseNonIE", &S::UseNonIE, "False", 7},
    {"AutoLogin", &S::AutoLogin, "True", 8},
    {"AutoPrint", &S::AutoPrint, "False", 9},
    {"FCC", &S::FCC, "False", 15, "FCC", "default"},
    {"MailboxTimeout", &S::MailboxTimeout, "45", 10},
    {"UseCommonExportDir", &S::UseCommonExportDir, "True", 11},
    {"LOS", &S::LOS, "point36", 17, "LOS", "default", "LOS", WhenEmpty::kKeepStored},
    {"LOSDescription", &S::LOSDescription, "Point 3.6c and above", 18, "LOS", "description",
     "LOS Description", WhenEmpty::kKeepStored},
    {"AlwaysUseJoint", &S::AlwaysUseJoint, "False", 12},
    {"UseLOSMaritialStatus", &S::UseLOSMaritialStatus, "False", 13},
    {"DefaultPointBRWDir", &S::DefaultPointBRWDir, "", 14, {}, {}, {}, WhenEmpty::kWrite, true},
    {"CreateShortcut", &S::CreateShortcut, "True", 19},
    {"UseAllAddAndEmp", &S::UseAllAddAndEmp, "True", 20},
    {"UseCustomDir", &S::UseCustomDir, "False", 21},
    {"InstallDir", &S::InstallDir, "", 22, {}, {}, {}, WhenEmpty::kRemove},
    {"AskRequestType", &S::AskRequestType, "True", 23},
    {"LS", &S::LS, "False", 16, "LS", "default"},
};

constexpr size_t kSettingCount = std::size(kSettingTable);

// The rows in load_step order; the static_assert below checks every step is there once.
constexpr std::array<const SettingRow*, kSettingCount> LoadOrder() {
  std::array<const SettingRow*, kSettingCount> order{};
  for (const SettingRow& row : kSettingTable) order[static_cast<size_t>(row.load_step - 1)] = &row;
  return order;
}
constexpr std::array<const SettingRow*, kSettingCount> kLoadOrder = LoadOrder();
static_assert([] {
  for (const SettingRow* row : kLoadOrder)
    if (row == nullptr) return false;
  return true;
}());

constexpr std::int16_t kMailboxTimeoutMin = 1;
constexpr std::int16_t kMailboxTimeoutMax = 300;
constexpr std::int16_t kMailboxTimeoutDefault = 45;

// Sections of earlier releases: removed whole whenever settings are saved.
constexpr std::string_view kRetiredLoginSection = "CurrentLogin";
constexpr std::string_view kRetiredMaritalSection = "UseMaritialStatus";

// Puts the stored text of a row into its member of `settings`.
void Assign(const SettingRow& row, std::string text, UserSettings& settings) {
  struct Visitor {
    const SettingRow& row;
    std::string& text;
    UserSettings& settings;
    void operator()(std::string UserSettings::*member) const {
      settings.*member = row.trimmed ? std::string(TrimSpaces(text)) : std::move(text);
    }
    void operator()(bool UserSettings::*member) const { settings.*member = BooleanFromText(text); }
    void operator()(std::int16_t UserSettings::*member) const {
      settings.*member = RoundToInteger16(std::fabs(LeadingNumber(text)));
    }
  };
  std::visit(Visitor{row, text, settings}, row.field);
}

// The text a row is stored as.
std::string StoredText(const SettingRow& row, const UserSettings& settings) {
  struct Visitor {
    const UserSettings& settings;
    std::string operator()(std::string UserSettings::*member) const { return settings.*member; }
    std::string operator()(bool UserSettings::*member) const {
      return BooleanText(settings.*member);
    }
    std::string operator()(std::int16_t UserSettings::*member) const {
      return std::to_string(settings.*member);
    }
  };
  return std::visit(Visitor{settings}, row.field);
}

// Saves a value, then removes it again when the row says an empty value means "none".
void SaveRow(SettingsStore& store, const SettingRow& row, std::string_view section,
             std::string_view key, const std::string& text) {
  store.SaveSetting(section, key, text);
  if (text.empty() && row.when_empty == WhenEmpty::kRemove) store.DeleteSetting(section, key);
}

const SettingRow& RowNamed(std::string_view name) {
  for (const SettingRow& row : kSettingTable) {
    if (row.name == name) return row;
  }
  throw std::invalid_argument("no user setting is named " + std::string(name));
}

// The workstation settings file's value of a row: the default of a per-user setting, the
// value of a workstation setting (whose defaults are never read, as in the store).
std::optional<std::string> WorkstationValue(const WorkstationSettings& workstation,
                                            const SettingRow& row) {
  if (row.section.empty()) return workstation.Get(kUserDefaultsSection, row.name);
  return workstation.Get(row.section, row.key);
}

// Whether the workstation file fixes the row's value: a setting it locks, and the locks of
// the credit-card and user settings themselves wherever it sets them.
bool LockedRow(const WorkstationSettings& workstation, const SettingRow& row) {
  if (workstation.Locked(row.name)) return true;
  return (row.name == "FCC" || row.name == "LS") && workstation.Get(row.section, row.key);
}

// The text a locked row has.
std::string LockedText(const WorkstationSettings& workstation, const SettingRow& row) {
  return WorkstationValue(workstation, row).value_or(std::string(row.builtin));
}

// The stored text of a row for the user: see LoadUserSettingText.
std::string LoadRowText(SettingsStore& store, const SettingRow& row, const std::string& user_key) {
  const auto workstation = CurrentWorkstationSettings();
  if (LockedRow(*workstation, row)) return LockedText(*workstation, row);
  return row.section.empty()
             ? store.GetSetting(row.name, user_key,
                                GetWorkstationDefault(store, row.name, row.builtin))
             : store.GetSetting(
                   row.section, row.key,
                   WorkstationValue(*workstation, row).value_or(std::string(row.builtin)));
}

// Deletes a section that may well be missing; that is no failure of the caller's.
void DeleteRetiredSection(SettingsStore& store, std::string_view section) {
  try {
    store.DeleteSetting(section);
  } catch (const ControlError&) {
  }
}

}  // namespace

std::string GetWorkstationDefault(SettingsStore& store, std::string_view name,
                                  std::string_view fallback) {
  const std::optional<std::string> rolled_out =
      CurrentWorkstationSettings()->Get(kUserDefaultsSection, name);
  return store.GetSetting(kUserDefaultsSection, name, rolled_out ? *rolled_out : fallback);
}

std::vector<std::string> RestoreLockedSettings(UserSettings& settings) {
  const auto workstation = CurrentWorkstationSettings();
  std::vector<std::string> changed;
  for (const SettingRow& row : kSettingTable) {
    if (!LockedRow(*workstation, row)) continue;
    UserSettings locked = settings;
    try {
      Assign(row, LockedText(*workstation, row), locked);
    } catch (const ControlError&) {
      Assign(row, std::string(row.builtin), locked);
    }
    if (StoredText(row, locked) == StoredText(row, settings)) continue;
    Assign(row, StoredText(row, locked), settings);
    changed.emplace_back(row.name);
  }
  return changed;
}

std::vector<std::string> LockedSettingNames() {
  const auto workstation = CurrentWorkstationSettings();
  std::vector<std::string> names;
  for (const SettingRow& row : kSettingTable) {
    if (LockedRow(*workstation, row)) names.emplace_back(row.name);
  }
  return names;
}

std::filesystem::path WorkstationSettingsFile() {
  return CurrentWorkstationSettings()->File();
}

std::string LoadUserSettingText(SettingsStore& store, const SessionIdentity& identity,
                                std::string_view name) {
  return LoadRowText(store, RowNamed(name), UserKey(identity));
}

bool LoadUserSettingFlag(SettingsStore& store, const SessionIdentity& identity,
                         std::string_view name) {
  const SettingRow& row = RowNamed(name);
  return BooleanFromTextOr(LoadRowText(store, row, UserKey(identity)),
                           BooleanFromText(row.builtin));
}

void SaveLastLogin(SettingsStore& store, const SessionIdentity& identity) {
  store.SaveSetting(kLastLoginSection, "Provider", identity.provider_id);
  store.SaveSetting(kLastLoginSection, "Subscriber", identity.subscriber_id);
  store.SaveSetting(kLastLoginSection, "User", identity.user_id);
}

std::vector<std::string> LoadUserSettings(SettingsStore& store, SessionIdentity& identity,
                                          UserSettings& settings) {
  if (identity.provider_id.empty()) identity.provider_id = "0";
  const std::string user_key = UserKey(identity);

  settings.as_loaded = {};
  std::vector<std::string> unreadable;
  for (const SettingRow* row : kLoadOrder) {
    // The texts to try, the one that wins first: the user's own value (or the workstation
    // value of a workstation row), the workstation default, the built-in default.
    std::vector<std::string> texts = {LoadRowText(store, *row, user_key)};
    if (row->section.empty())
      texts.push_back(GetWorkstationDefault(store, row->name, row->builtin));
    texts.emplace_back(row->builtin);
    for (std::string& text : texts) {
      try {
        Assign(*row, std::move(text), settings);
        break;
      } catch (const ControlError&) {
        // A hand-edited or imported value that is not of the setting's type.
        if (unreadable.empty() || unreadable.back() != row->name)
          unreadable.emplace_back(row->name);
      }
    }
  }
  if (settings.MailboxTimeout < kMailboxTimeoutMin || settings.MailboxTimeout > kMailboxTimeoutMax)
    settings.MailboxTimeout = kMailboxTimeoutDefault;
  // Taken as the values read mean them: a save compares in the same form. An unreadable
  // value is left out, so the next save writes a good one in its place.
  settings.as_loaded.user_key = user_key;
  for (const SettingRow& row : kSettingTable) {
    if (std::find(unreadable.begin(), unreadable.end(), row.name) != unreadable.end()) continue;
    settings.as_loaded.texts.emplace(row.name, StoredText(row, settings));
  }

  // The old value is not carried over; it only tells that the retired section is there.
  if (!store.GetSetting(kRetiredMaritalSection, user_key).empty())
    DeleteRetiredSection(store, kRetiredMaritalSection);
  settings.loaded = true;
  return unreadable;
}

std::string UnreadableSettingsText(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  return "The stored value of " + list +
         " could not be read; the default is used and will be saved.";
}

void SaveUserSettings(SettingsStore& store, const SessionIdentity& identity,
                      UserSettings& settings) {
  if (!settings.loaded) return;
  if (identity.provider_id.empty() || identity.subscriber_id.empty() || identity.user_id.empty())
    return;
  const std::string user_key = UserKey(identity);

  // Settings read for another user tell nothing about this one's: all of them are written.
  SettingsAsLoaded written;
  if (settings.as_loaded.user_key == user_key) written = settings.as_loaded;
  written.user_key = user_key;
  const auto workstation = CurrentWorkstationSettings();
  SettingsTransaction transaction(store.Backend());
  for (const SettingRow& row : kSettingTable) {
    // The workstation's administrator keeps a locked setting: the user has none of their own.
    if (LockedRow(*workstation, row)) continue;
    std::string text = StoredText(row, settings);
    if (text.empty() && row.when_empty == WhenEmpty::kKeepStored) continue;
    const std::string_view section = row.section.empty() ? row.name : row.section;
    const std::string_view key = row.section.empty() ? std::string_view(user_key) : row.key;
    auto known = written.texts.find(row.name);
    const bool changed = known == written.texts.end() || known->second != text;
    if (changed || !store.HasSetting(section, key)) SaveRow(store, row, section, key, text);
    written.texts.insert_or_assign(std::string(row.name), std::move(text));
  }
  DeleteRetiredSection(store, kRetiredLoginSection);
  DeleteRetiredSection(store, kRetiredMaritalSection);
  transaction.Commit();
  settings.as_loaded = std::move(written);
}

void SaveWorkstationDefaults(SettingsStore& store, const UserSettings& settings) {
  const auto workstation = CurrentWorkstationSettings();
  SettingsTransaction transaction(store.Backend());
  for (const SettingRow& row : kSettingTable) {
    if (LockedRow(*workstation, row)) continue;
    std::string_view key = row.section.empty() ? row.name : row.defaults_key;
    if (key.empty()) continue;  // a workstation lock: it has no per-user value to default
    SaveRow(store, row, kUserDefaultsSection, key, StoredText(row, settings));
  }
  transaction.Commit();
}

}  // namespace tarnwick
