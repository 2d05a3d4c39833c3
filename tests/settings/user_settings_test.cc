// Loading and saving the user settings on a real settings file: precedence, text rules,
// orders, save guards, retired sections and whole-or-nothing saves.
#include "settings/user_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "settings/settings_fixture.h"
#include "support/control_error.h"
#include "testing/control_errors.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The user key joins provider, subscriber and user name: "12" + "0" + "jsmith" gives "120jsmith".
constexpr const char* kUser = "120jsmith";

// The fields are, in order, provider, subscriber, user name and two further values; the save-guard
// cases test each of the first three when empty.
SessionIdentity Jsmith() {
  return {"12", "0", "jsmith", "secret", "https://provider.test/"};
}

// The settings a first load gives when nothing is stored.
UserSettings BuiltInDefaults() {
  UserSettings s;
  s.DefaultProductID = "";
  s.PromptForProduct = true;
  s.PromptForCreditCard = false;
  s.IncludeZeroBalances = false;
  s.AutoviewReports = true;
  s.InterfaceFile = "";
  s.UseNonIE = false;
  s.AutoLogin = true;
  s.AutoPrint = false;
  // 45 is also the value the timeout test expects for any stored text that gives no usable number
  // of seconds.
  s.MailboxTimeout = 45;
  s.UseCommonExportDir = true;
  s.AlwaysUseJoint = false;
  s.UseLOSMaritialStatus = false;
  s.DefaultPointBRWDir = "";
  s.CreateShortcut = true;
  s.UseAllAddAndEmp = true;
  s.UseCustomDir = false;
  s.InstallDir = "";
  s.AskRequestType = true;
  s.FCC = false;
  s.LS = false;
  s.LOS = "point36";
  s.LOSDescription = "Point 3.6c and above";
  // A load sets loaded. A save refuses settings without it, as the save-guard test shows.
  s.loaded = true;
  return s;
}

// Loaded settings with every value unlike both its built-in default and a new control's.
UserSettings Customised() {
  UserSettings s;
  s.DefaultProductID = "P7";
  s.PromptForProduct = false;
  s.PromptForCreditCard = true;
  s.IncludeZeroBalances = true;
  s.AutoviewReports = false;
  s.InterfaceFile = "VENDOR.INT";
  s.UseNonIE = true;
  s.AutoLogin = false;
  s.AutoPrint = true;
  s.MailboxTimeout = 120;
  s.UseCommonExportDir = false;
  s.AlwaysUseJoint = true;
  s.UseLOSMaritialStatus = true;
  s.DefaultPointBRWDir = "C:\\BRW\\";
  s.CreateShortcut = false;
  s.UseAllAddAndEmp = false;
  s.UseCustomDir = true;
  s.InstallDir = "D:\\Tarnwick\\";
  s.AskRequestType = false;
  s.FCC = true;
  s.LS = true;
  s.LOS = "LOSX12";
  s.LOSDescription = "X12 LOS";
  // Marked as loaded so that SaveUserSettings accepts these settings; the save-guard test shows
  // that unloaded settings are not written.
  s.loaded = true;
  return s;
}

class UserSettingsTest : public SettingsStoreTest {
 protected:
  // The identity is a copy because LoadUserSettings can change it, for example filling an empty
  // provider with "0".
  UserSettings Load(SessionIdentity identity = Jsmith()) {
    UserSettings settings;
    LoadUserSettings(store_, identity, settings);
    return settings;
  }
  // Saves a copy of the settings, as a control that closes after saving does.
  void Save(UserSettings settings) { SaveUserSettings(store_, Jsmith(), settings); }
};

TEST_F(UserSettingsTest, NoStoreLoadsBuiltInDefaultsAndCreatesNothing) {
  // Loading from a settings file that does not exist gives the built-in values and does not create
  // the file.
  EXPECT_EQ(Load(), BuiltInDefaults());
  EXPECT_FALSE(std::filesystem::exists(sandbox_.SettingsFile()));
}

TEST(UserSettingsPrecedenceTest, UserValueOverWorkstationDefaultOverBuiltIn) {
  struct Case {
    const char* what;
    std::optional<const char*> user_value, workstation_default;
    bool auto_login;
    const char* product;
  } cases[] = {
      {"nothing stored", {}, {}, true, ""},
      {"workstation default only", {}, "False", false, "WS"},
      {"user value only", "False", {}, false, "MINE"},
      {"both", "True", "False", true, "MINE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh sandbox and store, so values saved in one case cannot affect the
    // next.
    testing::Sandbox sandbox;
    SettingsStore store(OpenSettingsBackend(sandbox.SettingsFile()));
    store.SaveSetting("AutoLogin", "120mjones", "False");  // another user's value never applies
    if (c.user_value) {
      // DefaultProductID follows AutoLogin in each case, so both a Boolean and a text value show
      // the same precedence.
      store.SaveSetting("AutoLogin", kUser, *c.user_value);
      store.SaveSetting("DefaultProductID", kUser, "MINE");
    }
    if (c.workstation_default) {
      store.SaveSetting(kUserDefaultsSection, "AutoLogin", *c.workstation_default);
      store.SaveSetting(kUserDefaultsSection, "DefaultProductID", "WS");
    }
    SessionIdentity identity = Jsmith();
    UserSettings settings;
    LoadUserSettings(store, identity, settings);
    EXPECT_EQ(settings.AutoLogin, c.auto_login);
    EXPECT_EQ(settings.DefaultProductID, c.product);
  }
}

TEST_F(UserSettingsTest, WorkstationDefaultHoldsUntilTheUserSaves) {
  store_.SaveSetting(kUserDefaultsSection, "AutoLogin", "False");
  UserSettings settings = Load();
  EXPECT_FALSE(settings.AutoLogin);

  settings.AutoLogin = true;
  // The save writes a user value for AutoLogin. From then on the user value wins, while the
  // workstation default itself stays "False".
  SaveUserSettings(store_, Jsmith(), settings);
  EXPECT_TRUE(Load().AutoLogin);
  // Asking for "autologin" in lower case still finds the AutoLogin default.
  EXPECT_EQ(GetWorkstationDefault(store_, "autologin", "True"), "False");
}

TEST_F(UserSettingsTest, WorkstationLocksAndLosIgnoreUserDefaults) {
  // FCC and LOS under UserDefaults have no effect. The locks and the LOS are read only from their
  // own sections, under the keys "default" and "description".
  store_.SaveSetting(kUserDefaultsSection, "FCC", "True");
  store_.SaveSetting(kUserDefaultsSection, "LOS", "LOSX12");
  // The lower-case "true" in the LS section is read as a Boolean.
  store_.SaveSetting("LS", "default", "true");
  UserSettings settings = Load();
  EXPECT_FALSE(settings.FCC);
  EXPECT_TRUE(settings.LS);
  EXPECT_EQ(settings.LOS, "point36");
}

TEST_F(UserSettingsTest, MailboxTimeoutReadsLeadingNumberPositiveRoundedAndInRange) {
  struct Case {
    const char* stored;
    std::int16_t expected;
  } cases[] = {
      {"0", 45},    {"301", 45},  {"abc", 45},    {"", 45},      {"-30", 30},  {"2.5", 2},
      {"3.5", 4},   {"0.4", 45},  {"300.5", 300}, {"300.6", 45}, {"1", 1},     {"12abc", 12},
      {" 1 2", 12}, {"1E2", 100}, {"32767", 45},  {"-1.5", 2},   {"7.5.1", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store_.SaveSetting("MailboxTimeout", kUser, c.stored);
    EXPECT_EQ(Load().MailboxTimeout, c.expected);
  }
  // Beyond 16 bits: no number of seconds at all, so the default.
  for (const char* stored : {"32767.5", "40000", "-40000", "1e400"}) {
    SCOPED_TRACE(stored);
    store_.SaveSetting("MailboxTimeout", kUser, stored);
    EXPECT_EQ(Load().MailboxTimeout, 45);
  }
}

TEST_F(UserSettingsTest, UnreadableBooleanTakesItsDefaultAndTheOthersLoad) {
  // Every setting in the order a load reads it, with a stored value unlike a new control's.
  struct Setting {
    const char* section;
    const char* key;
    const char* stored;
    // Each check confirms that the loaded field holds its stored value. DefaultPointBRWDir is
    // trimmed ("  B  " gives "B"), while InstallDir keeps its spaces.
    std::function<bool(const UserSettings&)> is_loaded;
  };
  const std::vector<Setting> reading_order = {
      {"DefaultProductID", kUser, "P", [](auto& s) { return s.DefaultProductID == "P"; }},
      {"PromptForProduct", kUser, "False", [](auto& s) { return !s.PromptForProduct; }},
      {"PromptForCreditCard", kUser, "True", [](auto& s) { return s.PromptForCreditCard; }},
      {"IncludeZeroBalances", kUser, "True", [](auto& s) { return s.IncludeZeroBalances; }},
      {"AutoviewReports", kUser, "True", [](auto& s) { return s.AutoviewReports; }},
      {"InterfaceFile", kUser, "I", [](auto& s) { return s.InterfaceFile == "I"; }},
      {"UseNonIE", kUser, "True", [](auto& s) { return s.UseNonIE; }},
      {"AutoLogin", kUser, "True", [](auto& s) { return s.AutoLogin; }},
      {"AutoPrint", kUser, "True", [](auto& s) { return s.AutoPrint; }},
      {"MailboxTimeout", kUser, "7", [](auto& s) { return s.MailboxTimeout == 7; }},
      {"UseCommonExportDir", kUser, "True", [](auto& s) { return s.UseCommonExportDir; }},
      {"AlwaysUseJoint", kUser, "True", [](auto& s) { return s.AlwaysUseJoint; }},
      {"UseLOSMaritialStatus", kUser, "True", [](auto& s) { return s.UseLOSMaritialStatus; }},
      {"DefaultPointBRWDir", kUser, "  B  ", [](auto& s) { return s.DefaultPointBRWDir == "B"; }},
      {"FCC", "default", "True", [](auto& s) { return s.FCC; }},
      {"LS", "default", "True", [](auto& s) { return s.LS; }},
      {"LOS", "default", "L", [](auto& s) { return s.LOS == "L"; }},
      {"LOS", "description", "D", [](auto& s) { return s.LOSDescription == "D"; }},
      {"CreateShortcut", kUser, "True", [](auto& s) { return s.CreateShortcut; }},
      {"UseAllAddAndEmp", kUser, "True", [](auto& s) { return s.UseAllAddAndEmp; }},
      {"UseCustomDir", kUser, "True", [](auto& s) { return s.UseCustomDir; }},
      {"InstallDir", kUser, " X ", [](auto& s) { return s.InstallDir == " X "; }},
      {"AskRequestType", kUser, "True", [](auto& s) { return s.AskRequestType; }},
  };
  for (size_t bad = 0; bad < reading_order.size(); ++bad) {
    const char* bad_section = reading_order[bad].section;
    // Every Boolean entry stores "True", and no other stored text begins with 'T', so this
    // first-character test picks out exactly the Booleans.
    if (reading_order[bad].stored[0] != 'T') continue;  // only Booleans can be bad
    SCOPED_TRACE(bad_section);
    {
      // All the values and the one bad value are written in a single transaction that is committed
      // at the end.
      SettingsTransaction transaction(store_.Backend());
      for (const Setting& setting : reading_order)
        store_.SaveSetting(setting.section, setting.key, setting.stored);
      // Overwrites the good value just saved, so exactly one setting is unreadable in each round.
      store_.SaveSetting(bad_section, reading_order[bad].key, "maybe");
      transaction.Commit();
    }

    SessionIdentity identity = Jsmith();
    UserSettings settings;
    // The load reports the section of each value it could not read, and still marks the settings
    // as loaded.
    EXPECT_THAT(LoadUserSettings(store_, identity, settings), ElementsAre(bad_section));
    EXPECT_TRUE(settings.loaded);
    // Every other setting loads; the bad one loads as if nothing were stored for it.
    store_.DeleteSetting(bad_section, reading_order[bad].key);
    UserSettings without_it;
    EXPECT_THAT(LoadUserSettings(store_, identity, without_it), IsEmpty());
    EXPECT_EQ(settings, without_it);
    for (size_t i = 0; i < reading_order.size(); ++i) {
      if (i == bad) continue;
      EXPECT_TRUE(reading_order[i].is_loaded(settings)) << reading_order[i].section;
    }
  }
}

TEST_F(UserSettingsTest, UnreadableValueFallsToTheNextReadableDefaultAndSaveRepairsIt) {
  store_.SaveSetting("AutoPrint", kUser, "maybe");
  store_.SaveSetting("UserDefaults", "AutoPrint", "True");
  // The user has no AutoLogin value and the workstation default cannot be read, so the built-in
  // True applies.
  store_.SaveSetting("UserDefaults", "AutoLogin", "often");  // no user value: built-in True
  SessionIdentity identity = Jsmith();
  UserSettings settings;
  // The sections are reported in reading order, and AutoLogin is read before AutoPrint.
  EXPECT_THAT(LoadUserSettings(store_, identity, settings), ElementsAre("AutoLogin", "AutoPrint"));
  EXPECT_TRUE(settings.AutoPrint) << "the workstation default";
  EXPECT_TRUE(settings.AutoLogin) << "the built-in default";

  // The user's "maybe" is replaced by the value that was loaded. A user AutoLogin value is also
  // written, which is why the unreadable workstation default is no longer consulted.
  SaveUserSettings(store_, identity, settings);
  EXPECT_EQ(store_.GetSetting("AutoPrint", kUser), "True");
  UserSettings again;
  // No value is reported unreadable now: the user values take precedence, and UserDefaults
  // AutoLogin, still "often", is not consulted.
  EXPECT_THAT(LoadUserSettings(store_, identity, again), IsEmpty());
}

TEST_F(UserSettingsTest, EmptyProviderBecomesZeroBeforeTheUserKeyIsMade) {
  // With the provider taken as "0", the user key is "0" + "0" + "jsmith".
  store_.SaveSetting("AutoPrint", "00jsmith", "True");
  SessionIdentity identity{"", "0", "jsmith", "", ""};
  UserSettings settings;
  LoadUserSettings(store_, identity, settings);
  // The load writes the "0" back into the caller's identity, so later saves use the same key.
  EXPECT_EQ(identity.provider_id, "0");
  EXPECT_TRUE(settings.AutoPrint);
}

TEST_F(UserSettingsTest, SavedSettingsLoadBackAndLieWhereOthersReadThem) {
  // Customised differs from the defaults in every field, so each field has to be written and read
  // back for the comparison to hold.
  Save(Customised());
  EXPECT_EQ(Load(), Customised());

  struct Stored {
    const char* section;
    const char* key;
    const char* value;
  } stored[] = {
      {"AutoPrint", kUser, "True"},         {"UseNonIE", kUser, "True"},
      {"MailboxTimeout", kUser, "120"},     {"InstallDir", kUser, "D:\\Tarnwick\\"},
      {"FCC", "default", "True"},           {"LS", "default", "True"},
      {"LOS", "default", "LOSX12"},         {"LOS", "description", "X12 LOS"},
      {"PromptForProduct", kUser, "False"},
  };
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.section);
    EXPECT_EQ(store_.GetSetting(s.section, s.key, "<none>"), s.value);
  }
}

// Two controls of one workstation: the second saves a lock and a setting of its own while
// the first is open; the first, closing, writes only what it changed itself.
TEST_F(UserSettingsTest, SaveLeavesWhatOthersChangedSinceTheLoad) {
  UserSettings first = Load();
  // Both controls load the same stored state, so first's record of what it loaded is out of date
  // once second saves.
  UserSettings second = Load();
  second.LS = true;
  second.UseCommonExportDir = false;
  second.AutoPrint = true;
  SaveUserSettings(store_, Jsmith(), second);

  first.UseNonIE = true;
  first.AutoPrint = false;  // as loaded: the second control's value stands
  // first changed only UseNonIE since its load, so that is the only value it writes. The LS,
  // UseCommonExportDir and AutoPrint values saved by second stay.
  SaveUserSettings(store_, Jsmith(), first);
  const UserSettings now = Load();
  EXPECT_TRUE(now.LS);
  EXPECT_FALSE(now.UseCommonExportDir);
  EXPECT_TRUE(now.AutoPrint);
  EXPECT_TRUE(now.UseNonIE);

  // Settings loaded for another user are no guide for this one: all of them are written.
  UserSettings other = Load({"12", "0", "other", "", ""});
  other.LS = false;
  SaveUserSettings(store_, Jsmith(), other);
  EXPECT_FALSE(Load().LS);
  EXPECT_FALSE(Load().UseNonIE);
}

// One control saves a change (Export Settings saves before it exports) and then changes it
// back before OK: the second save writes the value back, whatever the first one wrote.
TEST_F(UserSettingsTest, ChangeSavedAndThenChangedBackIsWrittenBack) {
  struct Case {
    const char* section;
    const char* key;
    std::function<void(UserSettings&, bool changed)> set;
  } cases[] = {
      {"LS", "default", [](UserSettings& s, bool changed) { s.LS = changed; }},
      {"FCC", "default", [](UserSettings& s, bool changed) { s.FCC = changed; }},
      {"AutoPrint", kUser, [](UserSettings& s, bool changed) { s.AutoPrint = changed; }},
      {"MailboxTimeout", kUser,
       [](UserSettings& s, bool changed) { s.MailboxTimeout = changed ? 90 : 45; }},
      {"DefaultProductID", kUser,
       [](UserSettings& s, bool changed) { s.DefaultProductID = changed ? "P7" : ""; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    UserSettings settings = Load();
    const std::string as_loaded = store_.GetSetting(c.section, c.key, "<none>");
    c.set(settings, true);
    SaveUserSettings(store_, Jsmith(), settings);
    // The first save really changed the stored value, so the second save has something to undo.
    EXPECT_NE(store_.GetSetting(c.section, c.key, "<none>"), as_loaded);
    c.set(settings, false);
    SaveUserSettings(store_, Jsmith(), settings);
    UserSettings unchanged = Load();
    c.set(unchanged, false);
    // Loading again gives exactly the loaded settings with this field set back, so the second save
    // wrote the original value back even though it matches what this control loaded.
    EXPECT_EQ(Load(), unchanged);
  }
}

// A user who logs in and leaves without touching a setting has their values saved all the
// same: from then on a workstation default changed later no longer applies to them, and an
// export of the store holds them.
TEST_F(UserSettingsTest, FirstSaveWritesEverySettingTheUserHasNoValueFor) {
  store_.SaveSetting(kUserDefaultsSection, "AutoPrint", "True");
  UserSettings settings = Load();
  // The settings are saved unchanged, yet every per-user setting gets a stored value, taken from
  // what was loaded.
  SaveUserSettings(store_, Jsmith(), settings);

  for (const char* section :
       {"DefaultProductID", "PromptForProduct", "PromptForCreditCard", "IncludeZeroBalances",
        "AutoviewReports", "InterfaceFile", "UseNonIE", "AutoLogin", "AutoPrint", "MailboxTimeout",
        "UseCommonExportDir", "AlwaysUseJoint", "UseLOSMaritialStatus", "DefaultPointBRWDir",
        "CreateShortcut", "UseAllAddAndEmp", "UseCustomDir", "AskRequestType"}) {
    SCOPED_TRACE(section);
    EXPECT_TRUE(store_.HasSetting(section, kUser));
  }
  // The value in effect at the load, here the workstation default, is what gets stored for the
  // user.
  EXPECT_EQ(store_.GetSetting("AutoPrint", kUser), "True");
  // The loaded InstallDir is empty, and an empty folder is stored as no value at all.
  EXPECT_FALSE(store_.HasSetting("InstallDir", kUser)) << "an empty folder is no value";

  store_.SaveSetting(kUserDefaultsSection, "AutoPrint", "False");
  store_.SaveSetting(kUserDefaultsSection, "AutoLogin", "False");
  const UserSettings later = Load();
  // Both workstation defaults changed after the save, and both are now hidden behind the user's
  // stored values.
  EXPECT_TRUE(later.AutoPrint);
  EXPECT_TRUE(later.AutoLogin);
}

// A control that saved once keeps no claim on what it wrote: when another control changes a
// value afterwards, the first one closing (saving again, unchanged) leaves it.
TEST_F(UserSettingsTest, ControlClosingAfterItsSaveLeavesLaterChangesOfOthers) {
  UserSettings first = Load();
  first.UseNonIE = true;
  SaveUserSettings(store_, Jsmith(), first);

  UserSettings second = Load();
  second.UseNonIE = false;
  second.LS = true;
  second.AutoPrint = true;
  SaveUserSettings(store_, Jsmith(), second);

  // first is unchanged since its own save. The results show that this save counts UseNonIE as
  // unchanged and leaves second's false, along with second's LS and AutoPrint.
  SaveUserSettings(store_, Jsmith(), first);
  const UserSettings now = Load();
  EXPECT_FALSE(now.UseNonIE);
  EXPECT_TRUE(now.LS);
  EXPECT_TRUE(now.AutoPrint);
}

TEST_F(UserSettingsTest, SaveWritesInItsOwnOrder) {
  Save(Customised());  // create the schema, then watch writes
  // A separate connection to the same file, standing for another program, installs triggers that
  // log each write.
  SideConnection side(sandbox_.SettingsFile());
  // Values saved again as they stand are not written: every value is written anew here.
  side.Exec(
      "DELETE FROM setting WHERE name IS NOT NULL;"
      "CREATE TABLE written (what TEXT);"
      "CREATE TRIGGER log_insert AFTER INSERT ON setting WHEN NEW.name IS NOT NULL BEGIN "
      "INSERT INTO written VALUES (NEW.section || '/' || NEW.name); END;"
      "CREATE TRIGGER log_update AFTER UPDATE ON setting BEGIN "
      "INSERT INTO written VALUES (NEW.section || '/' || NEW.name); END;");
  // Each value was deleted, so each one is written anew as an insert, and the triggers log the
  // order of the writes.
  Save(Customised());

  const std::string u = kUser;
  // This write order differs from the reading order: FCC is written after AutoPrint, LOS after
  // UseCommonExportDir, and LS last.
  EXPECT_THAT(
      side.Column("SELECT what FROM written ORDER BY rowid"),
      ElementsAre("DefaultProductID/" + u, "PromptForProduct/" + u, "PromptForCreditCard/" + u,
                  "IncludeZeroBalances/" + u, "AutoviewReports/" + u, "InterfaceFile/" + u,
                  "UseNonIE/" + u, "AutoLogin/" + u, "AutoPrint/" + u, "FCC/default",
                  "MailboxTimeout/" + u, "UseCommonExportDir/" + u, "LOS/default",
                  "LOS/description", "AlwaysUseJoint/" + u, "UseLOSMaritialStatus/" + u,
                  "DefaultPointBRWDir/" + u, "CreateShortcut/" + u, "UseAllAddAndEmp/" + u,
                  "UseCustomDir/" + u, "InstallDir/" + u, "AskRequestType/" + u, "LS/default"));
}

TEST_F(UserSettingsTest, SaveNeedsTheWholeIdentityAndLoadedSettings) {
  struct Case {
    const char* what;
    SessionIdentity identity;
    bool loaded;
  } cases[] = {
      {"empty user", {"12", "0", "", "", ""}, true},
      {"empty provider", {"", "0", "jsmith", "", ""}, true},
      {"empty subscriber", {"12", "", "jsmith", "", ""}, true},
      // A control torn down before its user's settings were ever loaded (a failed login)
      // must not overwrite them, nor the workstation locks, with a new control's blanks.
      {"never loaded", Jsmith(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserSettings settings = Customised();
    // Only the loaded flag changes between cases, so any write in the "never loaded" case comes
    // from a missing check of that flag.
    settings.loaded = c.loaded;
    SaveUserSettings(store_, c.identity, settings);
    // No section exists afterwards, so not even the locks or the LOS were written.
    EXPECT_THAT(store_.ListSections(), IsEmpty());
  }
}

TEST_F(UserSettingsTest, EmptyInstallDirLeavesNoValueSoTheDefaultApplies) {
  Save(Customised());
  store_.SaveSetting(kUserDefaultsSection, "InstallDir", "E:\\Shared\\");
  UserSettings settings = Customised();
  settings.InstallDir = "";
  // The empty folder removes the user's stored value instead of storing an empty one.
  SaveUserSettings(store_, Jsmith(), settings);

  EXPECT_EQ(store_.GetSetting("InstallDir", kUser, "<none>"), "<none>");
  // Without a user value, the workstation default applies.
  EXPECT_EQ(Load().InstallDir, "E:\\Shared\\");
}

TEST_F(UserSettingsTest, EmptyLosKeepsTheStoredOne) {
  Save(Customised());
  UserSettings settings = Customised();
  settings.LOS = "";
  settings.LOSDescription = "";
  // An empty LOS or description leaves the stored values as they were.
  SaveUserSettings(store_, Jsmith(), settings);
  EXPECT_EQ(store_.GetSetting("LOS", "default"), "LOSX12");
  EXPECT_EQ(store_.GetSetting("LOS", "description"), "X12 LOS");
}

TEST_F(UserSettingsTest, RetiredSectionsAreRemoved) {
  // A load removes the old marital-status section when this user has a value in it, and
  // carries nothing over; a save removes both retired sections whatever they hold.
  store_.SaveSetting("UseMaritialStatus", kUser, "True");
  store_.SaveSetting("UseMaritialStatus", "120mjones", "True");
  // This user has a value in the old section, so the whole section is removed, including the other
  // user's value. Nothing is copied into UseLOSMaritialStatus.
  EXPECT_FALSE(Load().UseLOSMaritialStatus);
  EXPECT_THAT(store_.ListSections(), IsEmpty());

  store_.SaveSetting("UseMaritialStatus", "120mjones", "True");
  // Only another user has a value in the old section now, so the load leaves it in place.
  Load();
  EXPECT_THAT(store_.ListSections(), ElementsAre("UseMaritialStatus"));

  store_.SaveSetting("CurrentLogin", "User", "jsmith");
  // A save removes both retired sections whatever they hold, and only those two among the sections
  // checked here.
  Save(Customised());
  for (const std::string& section : store_.ListSections()) {
    EXPECT_NE(section, "CurrentLogin");
    EXPECT_NE(section, "UseMaritialStatus");
  }
}

TEST_F(UserSettingsTest, WorkstationDefaultsListInTheirWriteOrderWithoutLocks) {
  UserSettings settings = Customised();
  settings.InstallDir = "";
  // Writes the workstation defaults. The expected keys include neither InstallDir, which is empty
  // here, nor FCC or LS.
  SaveWorkstationDefaults(store_, settings);

  std::vector<std::string> keys;
  for (const SettingValue& value : store_.GetAllSettings(kUserDefaultsSection))
    keys.push_back(value.key);
  // The LOS description is stored here under the key "LOS Description", unlike the "description"
  // key of the LOS section.
  EXPECT_THAT(keys, ElementsAreArray({"DefaultProductID",
                                      "PromptForProduct",
                                      "PromptForCreditCard",
                                      "IncludeZeroBalances",
                                      "AutoviewReports",
                                      "InterfaceFile",
                                      "UseNonIE",
                                      "AutoLogin",
                                      "AutoPrint",
                                      "MailboxTimeout",
                                      "UseCommonExportDir",
                                      "LOS",
                                      "LOS Description",
                                      "AlwaysUseJoint",
                                      "UseLOSMaritialStatus",
                                      "DefaultPointBRWDir",
                                      "CreateShortcut",
                                      "UseAllAddAndEmp",
                                      "UseCustomDir",
                                      "AskRequestType"}));
  // Numbers are stored as decimal text, the same form the per-user values use.
  EXPECT_EQ(GetWorkstationDefault(store_, "MailboxTimeout", ""), "120");
  EXPECT_EQ(GetWorkstationDefault(store_, "LOS Description", ""), "X12 LOS");
  EXPECT_EQ(store_.GetSetting("FCC", "default", "<none>"), "<none>");

  // A user who never saved now loads the defaults (not the locks or the LOS, which are
  // workstation-wide sections of their own).
  UserSettings expected = Customised();
  expected.InstallDir = "";
  // The locks and the LOS are not read from UserDefaults, so they keep their built-in values.
  expected.FCC = expected.LS = false;
  expected.LOS = "point36";
  expected.LOSDescription = "Point 3.6c and above";
  EXPECT_EQ(Load(), expected);
}

TEST_F(UserSettingsTest, SaveThatFailsHalfwayLeavesTheOldValues) {
  UserSettings before = Customised();
  SaveUserSettings(store_, Jsmith(), before);
  // The disk "fails" on the write of UseCustomDir, late in the save.
  SideConnection(sandbox_.SettingsFile())
      .Exec(
          "CREATE TRIGGER fail_midway BEFORE UPDATE ON setting WHEN NEW.section = "
          "'UseCustomDir' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");

  UserSettings after = BuiltInDefaults();
  EXPECT_THROW(SaveUserSettings(store_, Jsmith(), after), ControlError);
  // Every value written before the failure is rolled back, so the store still reads as before.
  EXPECT_EQ(Load(), before);
  // The FCC lock, written before UseCustomDir, keeps its old "True" after the rollback.
  EXPECT_EQ(store_.GetSetting("FCC", "default"), "True");
}

TEST_F(UserSettingsTest, PageSetupPrinterStaysOutOfTheProgramSections) {
  store_.SavePageSetupPrinter("Office Laser");
  EXPECT_EQ(store_.GetPageSetupPrinter(), "Office Laser");
  // The printer is read back, yet no program section appears, so it is stored outside the sections
  // that ListSections reports.
  EXPECT_THAT(store_.ListSections(), IsEmpty());
}

}  // namespace
}  // namespace tarnwick
