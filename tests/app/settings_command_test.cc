// `tarnwick settings import`: a file that would move the install folder (where the LOS's
// programs are started from) is imported only once the person confirms it.
#include "app/settings_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/settings_backend.h"
#include "settings/reg_file.h"
#include "settings/settings_store.h"
#include "settings/workstation_settings.h"
#include "testing/other_user.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;

// sandbox_ comes from testing::SandboxTest.
class SettingsImportTest : public testing::SandboxTest {
 protected:
  // Opens the store again on each call, so every read sees what the last import wrote.
  SettingsStore Store() { return SettingsStore(OpenSettingsBackend(ResolveSettingsPath(""))); }

  // A registry file setting `key` of `section` to `value`.
  std::filesystem::path File(const std::string& section, const std::string& key,
                             const std::string& value) {
    // Each call rewrites in.reg with the header, a blank line, one section under the branch key,
    // and one quoted key/value pair, all with CRLF line ends.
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
  // Every section except AutoPrint is expected to ask first. Without an answer of yes or the --yes
  // flag, those imports are refused and write nothing. The UserDefaults row names the key in that
  // section.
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
    // An empty key gets a fresh per-case user key from the counter, so no case can see a value
    // left by an earlier one.
    const std::string key = *c.key ? std::string(c.key) : "120user" + std::to_string(++user);
    // The answer is read from this stream. An empty stream gives no answer, which counts as not
    // confirmed.
    std::istringstream in(c.answer);
    std::ostringstream out, err;
    const int status =
        app::ImportSettingsFile(File(c.section, key, c.value), in, out, err, c.yes_flag);
    // Exit status 0 means imported and 1 means refused.
    EXPECT_EQ(status, c.imported ? 0 : 1);
    // The "(none)" default shows that a refused import wrote nothing, not even an empty value.
    EXPECT_EQ(Store().GetSetting(c.section, key, "(none)"), c.imported ? c.value : "(none)");
    const bool moves = std::string(c.section) != "AutoPrint";
    // With --yes, nothing is asked, so the prompt text is only checked without the flag.
    if (moves && !c.yes_flag) {
      EXPECT_THAT(out.str(), HasSubstr("moves the install folder"));
      EXPECT_THAT(out.str(), HasSubstr(key + " = \"" + c.value + "\""));
    }
    if (!c.imported) {
      EXPECT_THAT(err.str(), HasSubstr("was not confirmed; answer y, or give --yes"));
    }
  }
}

// The text of a registry file with the values, each "section|key|value".
std::string RegText(const std::vector<std::string>& values) {
  // Each entry is split at its first two bars. Any further bars stay in the value. Each section is
  // followed by a blank line.
  std::string text = std::string(kRegFileHeader) + "\r\n\r\n";
  for (const std::string& line : values) {
    const size_t first = line.find('|');
    const size_t second = line.find('|', first + 1);
    text += "[" + std::string(kRegBranchKey) + "\\" + line.substr(0, first) + "]\r\n\"" +
            line.substr(first + 1, second - first - 1) + "\"=\"" + line.substr(second + 1) +
            "\"\r\n\r\n";
  }
  return text;
}

TEST_F(SettingsImportTest, AWorkstationImportRollsTheValuesOutWithTheirLocks) {
  const auto file = sandbox_.Write(
      "office.reg", RegText({"UserDefaults|MailboxTimeout|90", "Locked|MailboxTimeout|True",
                             "Login|DEMO1001officer|606060", "LS|default|True"}));
  // An empty answer stream: nothing in this file moves the install folder, so nothing is asked.
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(app::ImportWorkstationSettingsFile(file, in, out, err), 0) << err.str();
  // The file goes into the system config folder, not the user's store.
  const auto written = sandbox_.SystemConfigFolder() / "workstation.reg";
  EXPECT_THAT(out.str(), HasSubstr(written.string()));
  EXPECT_THAT(out.str(), HasSubstr("locked for every user: MailboxTimeout"));
  // Every user reads it; no login of the file's is in it.
  EXPECT_EQ(std::filesystem::status(written).permissions(), std::filesystem::perms(0644));
  // The same file, read through its path relative to the sandbox.
  const std::string text = sandbox_.Read("xdg/tarnwick/workstation.reg");
  // The Login section's value is not carried into the workstation file.
  EXPECT_EQ(text.find("606060"), std::string::npos);
  const auto settings = CurrentWorkstationSettings();
  EXPECT_EQ(settings->Get("UserDefaults", "MailboxTimeout"), "90");
  EXPECT_EQ(settings->Get("LS", "default"), "True");
  // The lock is found even with the key in lower case.
  EXPECT_TRUE(settings->Locked("mailboxtimeout"));
  // The user's own store is not touched.
  EXPECT_THAT(Store().ListSections(), ::testing::IsEmpty());

  // A file that names the install folder asks first, as an ordinary import does.
  std::ostringstream asked, refused;
  // Answers no, so this import must be refused.
  std::istringstream no("n\n");
  EXPECT_EQ(app::ImportWorkstationSettingsFile(
                sandbox_.Write("moves.reg", RegText({"UserDefaults|InstallDir|/home/x/"})), no,
                asked, refused),
            1);
  EXPECT_THAT(asked.str(), HasSubstr("InstallDir = \"/home/x/\""));
  // The refused import leaves the earlier workstation file as it was.
  EXPECT_EQ(CurrentWorkstationSettings()->Get("UserDefaults", "MailboxTimeout"), "90");
}

TEST_F(SettingsImportTest, OneWhoMayNotWriteTheWorkstationsFolderIsToldWhoMay) {
  const auto file = sandbox_.Write("office.reg", RegText({"UserDefaults|MailboxTimeout|90"}));
  std::filesystem::create_directories(sandbox_.SystemConfigFolder());
  // The folder is the administrator's: nobody else may write it; the file is readable.
  std::filesystem::permissions(sandbox_.SystemConfigFolder(), std::filesystem::perms(0555));
  std::filesystem::permissions(sandbox_.Root(), std::filesystem::perms(0755));
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  std::optional<uid_t> other = testing::OtherUser();
  // Root could write the folder anyway, so a root run must drop to another user, and skips when
  // there is none. A non-root user is already refused by the folder's mode, even as its owner.
  if (geteuid() == 0 && !other) GTEST_SKIP() << "no second user to run as";
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // The uid change happens in a child process, so the test process keeps its own identity.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    if (other) {
      const passwd* user = getpwuid(*other);
      // Codes 99 and 98 mark setup failures in the child. They differ from the 1 the parent
      // expects.
      if (user == nullptr || setgid(user->pw_gid) != 0 || setuid(*other) != 0) _exit(99);
    }
    std::istringstream in;
    std::ostringstream out, err;
    // --yes is given, so only the folder's permissions can refuse the import.
    const int status = app::ImportWorkstationSettingsFile(file, in, out, err, true);
    const std::string said = err.str();
    if (write(pipe_ends[1], said.data(), said.size()) < 0) _exit(98);
    _exit(status);
  }
  // The write end is closed here, so the read below ends once the child exits.
  close(pipe_ends[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // The child's exit status is the import's own status.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_THAT(said, HasSubstr("was not made the workstation's settings, and nothing was changed"));
  EXPECT_THAT(said, HasSubstr("only the workstation's administrator may change its settings: "
                              "run the command as root"));
  // The refused import created no workstation file.
  EXPECT_FALSE(std::filesystem::exists(sandbox_.SystemConfigFolder() / "workstation.reg"));
}

}  // namespace
}  // namespace tarnwick
