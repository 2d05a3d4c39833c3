// Each user's options, their workstation defaults and locks, and the bulk operations that
// move them between memory and the settings store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "settings/session_identity.h"
#include "settings/setting_text.h"
#include "settings/settings_store.h"
#include "settings/stored_password.h"

namespace tarnwick {

// Sections of the store that are not named after a setting.
inline constexpr std::string_view kUserDefaultsSection = "UserDefaults";  // key: setting name
inline constexpr std::string_view kLastLoginSection = "LastLogin";  // Provider, Subscriber, User
inline constexpr std::string_view kLoginSection = "Login";  // key: UserKey; the stored password

// What this control last read from the store or wrote to it, as stored text by setting
// name, and for which user. A save writes a setting only when its value differs from this
// (this control changed it) or the user has no value of their own for it yet, so a value
// that another control or agent saved meanwhile (a workstation lock, say) is not put back
// with this control's stale copy. It takes no part in comparing settings.
struct SettingsAsLoaded {
  std::string user_key;
  std::map<std::string, std::string, std::less<>> texts;
  bool operator==(const SettingsAsLoaded&) const { return true; }
};

// The options of the current user, named as the settings are stored. The values before
// the first LoadUserSettings are those of a newly created control (everything off or
// empty except PromptForProduct); the built-in defaults arrive with the first load.
struct UserSettings {
  std::string DefaultProductID;
  bool PromptForProduct = true;
  bool PromptForCreditCard = false;
  bool IncludeZeroBalances = false;
  bool AutoviewReports = false;
  std::string InterfaceFile;
  bool UseNonIE = false;
  bool AutoLogin = false;
  bool AutoPrint = false;
  std::int16_t MailboxTimeout = 0;  // seconds, 1 to 300 once loaded
  bool UseCommonExportDir = false;
  bool AlwaysUseJoint = false;
  bool UseLOSMaritialStatus = false;
  std::string DefaultPointBRWDir;
  bool CreateShortcut = false;
  bool UseAllAddAndEmp = false;
  bool UseCustomDir = false;
  std::string InstallDir;
  bool AskRequestType = false;
  bool FCC = false;  // workstation lock: credit-card settings
  bool LS = false;   // workstation lock: user settings
  std::string LOS;
  std::string LOSDescription;

  // A LoadUserSettings has completed. Until then SaveUserSettings writes nothing: a control
  // torn down before any load (a login that failed or was abandoned) would otherwise
  // overwrite the user's values and the workstation locks with the blanks above.
  bool loaded = false;
  SettingsAsLoaded as_loaded;

  bool operator==(const UserSettings&) const = default;
};

// The workstation default of a setting (section "UserDefaults", key = the setting's name),
// or `fallback` when none is set.
std::string GetWorkstationDefault(SettingsStore& store, std::string_view name,
                                  std::string_view fallback);

// One setting by its name, read as LoadUserSettings reads it: for a per-user setting the
// user's own value, else the workstation default, else the built-in default; for a
// workstation setting its stored value, else the built-in default. Throws
// std::invalid_argument for a name that is no setting.
std::string LoadUserSettingText(SettingsStore& store, const SessionIdentity& identity,
                                std::string_view name);
// A Boolean setting read so; its built-in default when the stored text is not a Boolean.
bool LoadUserSettingFlag(SettingsStore& store, const SessionIdentity& identity,
                         std::string_view name);

// Records the identity as the last login (section "LastLogin": Provider, Subscriber, User),
// which fills the gaps of the next control's identity.
void SaveLastLogin(SettingsStore& store, const SessionIdentity& identity);

// Fills `settings` for the identity: each setting from the user's own value, else the
// workstation default, else the built-in default; the locks and the LOS from their
// workstation-wide sections. An empty provider identifier becomes "0" first. A stored value
// that does not read as its setting's type (a Boolean that is no Boolean, a MailboxTimeout
// beyond 16 bits) gives way to the next default that does, so one bad value cannot stop
// every load; the names of such settings are returned, for the person to be told, and the
// next save writes good values over them.
std::vector<std::string> LoadUserSettings(SettingsStore& store, SessionIdentity& identity,
                                          UserSettings& settings);

// What the person is told of the settings a load could not read (LoadUserSettings' list).
std::string UnreadableSettingsText(const std::vector<std::string>& names);

// Writes `settings` as the identity's own values, with the locks and the LOS, in one
// transaction: each setting this control changed since it last read or wrote it, and each
// setting the user has no value of their own for yet (so from then on the user's own values
// win over the workstation defaults). A setting whose value is still the one this control
// last read or wrote, while the store holds a value for it, is left as stored: another
// control may have changed it since. Once the save is committed, what it wrote is what
// `settings` remembers as read. Writes nothing unless the provider, subscriber and user
// identifiers are all set and the settings were loaded. An empty InstallDir removes the
// user's value; an empty LOS or LOSDescription leaves the stored one.
void SaveUserSettings(SettingsStore& store, const SessionIdentity& identity,
                      UserSettings& settings);

// Writes `settings` as the workstation defaults of every user, in one transaction (not the
// locks, which are workstation-wide already, nor what the workstation's settings file locks).
// An empty InstallDir removes its default.
void SaveWorkstationDefaults(SettingsStore& store, const UserSettings& settings);

// The workstation's settings file (workstation_settings.h) lies under what the functions
// above read: a default it gives comes after the store's own workstation default, and a
// setting it locks reads as the file says, whatever the user's value, and is never saved.

// Puts back into `settings` the values the workstation's settings file locks; the names of
// the settings that had other values.
std::vector<std::string> RestoreLockedSettings(UserSettings& settings);
// The names of the settings the workstation's settings file locks ("MailboxTimeout" …).
std::vector<std::string> LockedSettingNames();
// The workstation's settings file that was read; empty when there is none.
std::filesystem::path WorkstationSettingsFile();

}  // namespace tarnwick
