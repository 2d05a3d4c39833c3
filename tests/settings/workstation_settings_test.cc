// The workstation's settings file under each user's settings: its defaults give way to the
// user's own values, what it locks does not, and a change of the file is read at once.
#include "settings/workstation_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/reg_export.h"
#include "settings/settings_fixture.h"
#include "settings/user_settings.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const SessionIdentity kOfficer{"DEMO", "1001", "officer", "", "https://reports.example/"};
constexpr const char* kOfficerKey = "DEMO1001officer";

class WorkstationSettingsTest : public SettingsStoreTest {
 protected:
  // Rolls out the values as the workstation's settings file.
  void RollOut(const std::vector<RegFileValue>& values) {
    sandbox_.Write("xdg/tarnwick/workstation.reg", EncodeRegFile(WriteRegFile(values).text));
  }
  UserSettings Load() {
    SessionIdentity identity = kOfficer;
    UserSettings settings;
    LoadUserSettings(store_, identity, settings);
    return settings;
  }
};

TEST_F(WorkstationSettingsTest, ItsDefaultsGiveWayToTheUsersAndItsLocksDoNot) {
  RollOut({{"UserDefaults", "MailboxTimeout", "90"},
           {"UserDefaults", "AutoPrint", "True"},
           {"UserDefaults", "DefaultProductID", "101"},
           {"LS", "default", "True"},
           {"LOS", "default", "LOSX12"},
           {"Locked", "AutoPrint", "True"},
           {"Locked", "AutoLogin", "True"},  // locked at its built-in value
           {"Locked", "DefaultProductID", "False"}});
  // The user's own values and the store's workstation values.
  store_.SaveSetting("MailboxTimeout", kOfficerKey, "30");
  store_.SaveSetting("AutoPrint", kOfficerKey, "False");
  store_.SaveSetting("AutoLogin", kOfficerKey, "False");
  store_.SaveSetting("DefaultProductID", kOfficerKey, "102");
  store_.SaveSetting("LS", "default", "False");
  store_.SaveSetting("LOS", "default", "point36");

  UserSettings settings = Load();
  EXPECT_EQ(settings.MailboxTimeout, 30);       // the user's own
  EXPECT_TRUE(settings.AutoPrint);              // locked
  EXPECT_TRUE(settings.AutoLogin);              // locked at the built-in value
  EXPECT_EQ(settings.DefaultProductID, "102");  // "False" locks nothing
  EXPECT_TRUE(settings.LS);                     // the workstation's lock of user settings
  EXPECT_EQ(settings.LOS, "point36");           // the store's own workstation value

  // Without values of the store's own, the file's defaults and values are read.
  for (const char* section : {"MailboxTimeout", "DefaultProductID", "LOS"})
    store_.DeleteSetting(section);
  settings = Load();
  EXPECT_EQ(settings.MailboxTimeout, 90);
  EXPECT_EQ(settings.DefaultProductID, "101");
  EXPECT_EQ(settings.LOS, "LOSX12");

  // A save leaves the locked settings to the workstation, and writes the rest as before.
  settings.AutoPrint = false;
  settings.MailboxTimeout = 60;
  store_.DeleteSetting("AutoPrint");
  SaveUserSettings(store_, kOfficer, settings);
  EXPECT_FALSE(store_.HasSetting("AutoPrint", kOfficerKey));
  EXPECT_EQ(store_.GetSetting("MailboxTimeout", kOfficerKey), "60");
  EXPECT_TRUE(Load().AutoPrint);

  // The dialog's way back: the locked values restored, and named.
  settings.AutoLogin = false;
  settings.LS = false;
  EXPECT_THAT(RestoreLockedSettings(settings), ElementsAre("AutoLogin", "AutoPrint", "LS"));
  EXPECT_TRUE(settings.AutoLogin && settings.LS && settings.AutoPrint);
  EXPECT_THAT(RestoreLockedSettings(settings), IsEmpty());
  EXPECT_EQ(WorkstationSettingsFile(), sandbox_.SystemConfigFolder() / "workstation.reg");
}

TEST_F(WorkstationSettingsTest, ANewFileIsReadAtOnceAndABadOneIsNotUsed) {
  EXPECT_EQ(Load().MailboxTimeout, 45);
  RollOut({{"UserDefaults", "MailboxTimeout", "90"}});
  EXPECT_EQ(Load().MailboxTimeout, 90);
  RollOut({{"UserDefaults", "MailboxTimeout", "120"}, {"UserDefaults", "AutoPrint", "True"}});
  EXPECT_EQ(Load().MailboxTimeout, 120);

  sandbox_.Write("xdg/tarnwick/workstation.reg", "not a settings file");
  const auto settings = CurrentWorkstationSettings();
  EXPECT_THAT(settings->Problem(), ::testing::HasSubstr("workstation.reg is not used"));
  EXPECT_EQ(Load().MailboxTimeout, 45);
}

}  // namespace
}  // namespace tarnwick
