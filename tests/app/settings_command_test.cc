// `tarnwick settings import`: a file that would move the install folder (where the LOS's
// programs are started from) is imported only once the person confirms it.
#include "app/settings_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/settings_backend.h"
#include "settings/reg_file.h"
#include "settings/settings_store.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;

class SettingsImportTest : public testing::SandboxTest {
 protected:
  SettingsStore Store() { return SettingsStore(OpenSettingsBackend(ResolveSettingsPath(""))); }

  // A registry file setting `key` of `section` to `value`.
  std::filesystem::path File(const std::string& section, const std::string& key,
                             const std::string& value) {
    return sandbox_.Write("in.reg", std::string(kRegFileHeader) + "\r\n\r\n[" +
                                        std::string(kRegBranchKey) + "\\" + section + "]\r\n\"" +
                                        key + "\"=\"" + value + "\"\r\n");
  }
};

TEST_F(SettingsImportTest, MovingTheInstallFolderAsksFirst) {
  struct Case {
    const char* label;
    const char* section;
    const char* key;  // "": a user's own key
    const char* value;
    const char* answer;
    bool yes_flag;
    bool imported;
  };
  const Case cases[] = {
      {"install folder, no answer", "InstallDir", "", "/home/other/evil/", "", false, false},
      {"install folder, answered no", "InstallDir", "", "/home/other/evil/", "n\n", false, false},
      {"install folder, answered yes", "InstallDir", "", "/home/other/evil/", "yes\n", false, true},
      {"install folder, --yes", "InstallDir", "", "/home/other/evil/", "", true, true},
      {"workstation's install folder", "UserDefaults", "InstallDir", "/home/other/evil/", "", false,
       false},
      {"custom folder switched on", "UseCustomDir", "", "True", "", false, false},
      {"current LOS", "LOS", "default", "other", "", false, false},
      {"an ordinary setting", "AutoPrint", "", "True", "", false, true},
  };
  int user = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string key = *c.key ? std::string(c.key) : "120user" + std::to_string(++user);
    std::istringstream in(c.answer);
    std::ostringstream out, err;
    const int status =
        app::ImportSettingsFile(File(c.section, key, c.value), in, out, err, c.yes_flag);
    EXPECT_EQ(status, c.imported ? 0 : 1);
    EXPECT_EQ(Store().GetSetting(c.section, key, "(none)"), c.imported ? c.value : "(none)");
    const bool moves = std::string(c.section) != "AutoPrint";
    if (moves && !c.yes_flag) {
      EXPECT_THAT(out.str(), HasSubstr("moves the install folder"));
      EXPECT_THAT(out.str(), HasSubstr(key + " = \"" + c.value + "\""));
    }
    if (!c.imported) {
      EXPECT_THAT(err.str(), HasSubstr("was not confirmed; answer y, or give --yes"));
    }
  }
}

}  // namespace
}  // namespace tarnwick
