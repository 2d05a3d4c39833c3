// Files another user could change: nothing is run from them, and LOS.ini, winpoint.ini and
// Point's templates are not read from them. The owner cases use a real second user, made
// here when the tests run as root.
#include "platform/file_trust.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "los/point_environment.h"
#include "los/point_templates.h"
#include "platform/process_start.h"
#include "settings/los_settings.h"
#include "settings/los_state.h"
#include "testing/other_user.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class FileTrustTest : public testing::SandboxTest {
 protected:
  // A program that leaves a mark beside itself when it runs.
  fs::path WriteMarker(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path program = folder / "prelink.sh";
    std::ofstream(program) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }
};

TEST_F(FileTrustTest, ModesOfTheFileAndTheFoldersAboveIt) {
  struct Case {
    const char* label;
    fs::perms folder_mode;
    fs::perms file_mode;
    const char* refusal;  // nullptr: the file is trusted
  };
  const Case cases[] = {
      {"own folder and file", fs::perms(0755), fs::perms(0644), nullptr},
      {"folder anybody may write", fs::perms(0777), fs::perms(0644),
       "mode 0777) may be written by other users"},
      {"sticky folder anybody may write", fs::perms(01777), fs::perms(0644), nullptr},
      {"file anybody may write", fs::perms(0755), fs::perms(0646),
       "mode 0646) may be written by other users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = sandbox_.Root() / "install";
    fs::remove_all(folder);
    const fs::path file = sandbox_.Write("install/LOS.ini", "[x]\r\n");
    fs::permissions(file, c.file_mode);
    fs::permissions(folder, c.folder_mode);
    const auto why = OtherUserControl(file);
    if (c.refusal == nullptr) {
      EXPECT_EQ(why, std::nullopt);
    } else {
      ASSERT_TRUE(why.has_value());
      EXPECT_THAT(*why, HasSubstr(c.refusal));
    }
  }
}

TEST_F(FileTrustTest, AGroupOtherThanTheOwnersOwnMayNotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "changing a file's group to another needs root";
  const group* shared = getgrnam("nogroup");
  if (shared == nullptr) GTEST_SKIP() << "no group nogroup on this system";
  const fs::path file = sandbox_.Write("install/LOS.ini", "[x]\r\n");
  ASSERT_EQ(chown(file.c_str(), 0, shared->gr_gid), 0);
  fs::permissions(file, fs::perms(0664));
  const auto why = OtherUserControl(file);
  ASSERT_TRUE(why.has_value());
  EXPECT_THAT(*why, HasSubstr("may be written by its group"));
}

// The second user's folder (in a sticky shared folder, as /tmp is): a program there is not
// started, and its LOS.ini is not read.
TEST_F(FileTrustTest, NothingOfAnotherUsersFolderRunsOrIsRead) {
  const std::optional<uid_t> other = testing::OtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user (runuser); run as root";
  fs::permissions(sandbox_.Root(), fs::perms(0755));
  const fs::path shared = sandbox_.Root() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms(01777));
  const fs::path foreign = shared / "foreign";
  ASSERT_EQ(testing::RunAsOtherUser("mkdir " + foreign.string() +
                                    " && printf \"#!/bin/sh\\ntouch " + (foreign / "ran").string() +
                                    "\\n\" > " + (foreign / "prelink.sh").string() +
                                    " && chmod 755 " + (foreign / "prelink.sh").string() +
                                    " && chmod 777 " + foreign.string()),
            0);

  // Run from the other user's folder: refused, the program names its owner.
  PosixProgramStarter starter{sandbox_.Files(), sandbox_.Reaper()};
  const ProgramRun run = starter.StartAndWait((foreign / "prelink.sh").string(),
                                              std::chrono::minutes(1), std::stop_token());
  EXPECT_EQ(run.outcome, ProgramRun::Outcome::kCannotStart);
  EXPECT_THAT(run.error, HasSubstr("owner tarnwick-other"));
  EXPECT_THAT(run.error, HasSubstr("belongs to another user"));
  EXPECT_FALSE(fs::exists(foreign / "ran"));

  // Our own program, put into the other user's folder: the folder is theirs, so still refused.
  const fs::path own = WriteMarker(foreign / "own");
  ASSERT_EQ(chown((foreign / "own").c_str(), 0, 0), 0);
  const ProgramRun own_run =
      starter.StartAndWait(own.string(), std::chrono::minutes(1), std::stop_token());
  EXPECT_EQ(own_run.outcome, ProgramRun::Outcome::kCannotStart);
  EXPECT_FALSE(fs::exists(foreign / "own" / "ran"));

  // A program of our own beside it runs.
  const fs::path mine = WriteMarker(sandbox_.Root() / "mine");
  EXPECT_EQ(starter.StartAndWait(mine.string(), std::chrono::minutes(1), std::stop_token()).outcome,
            ProgramRun::Outcome::kExited);
  EXPECT_TRUE(fs::exists(sandbox_.Root() / "mine" / "ran"));

  // An install folder in the other user's folder: its LOS.ini is not read.
  ASSERT_EQ(testing::RunAsOtherUser("printf \"[Current LOS]\\r\\nLOS=ABC\\r\\n\" > " +
                                    (foreign / "LOS.ini").string()),
            0);
  LosLinkSettings link;
  const LosSettingsLoad load = LoadLosSettings(sandbox_.Files(), foreign.string() + "/", link);
  EXPECT_TRUE(load.incomplete);
  EXPECT_THAT(load.error.value_or(""),
              HasSubstr("does not read the LOS settings from " + foreign.string() + "/LOS.ini"));
  EXPECT_THAT(load.error.value_or(""), HasSubstr("owner tarnwick-other"));
}

// winpoint.ini and Point's templates in a folder another user may write are left alone, with
// the reason given.
TEST_F(FileTrustTest, PointFilesOthersMayChangeAreNotRead) {
  sandbox_.Write("drive_c/windows/winpoint.ini",
                 "[Directories]\r\nApplication=C:\\WINPOINT\r\nFOLDER0=C:\\POINT\r\n"
                 "[Program Version]\r\nVersion=5.3\r\n");
  sandbox_.Write("drive_c/WINPOINT/WINPOINT.EXE", "MZ");
  sandbox_.Write("drive_c/WINPOINT/INTRFACE/CREDIT/kavronet.EXP", "not patched");
  sandbox_.Write("drive_c/WINPOINT/INTRFACE/CREDIT/kavronet.VND", "[Interface]\r\n");
  PointEnvironment point = DiscoverPointEnvironment(sandbox_.Files());
  ASSERT_TRUE(point.PointInstalled);
  EXPECT_EQ(point.Refused, "");

  fs::permissions(sandbox_.DriveC() / "WINPOINT/INTRFACE/CREDIT", fs::perms(0777));
  std::vector<std::string> messages;
  PatchInterfaceFiles(sandbox_.Files(), point, "kavronet.vnd", "https://reports.example/",
                      "C:\\Export\\",
                      [&](const std::string& text, const std::string&, LosMessageIcon) {
                        messages.push_back(text);
                      });
  ASSERT_FALSE(messages.empty());
  EXPECT_THAT(messages[0], HasSubstr("does not patch the templates in C:\\WINPOINT\\INTRFACE"));
  EXPECT_EQ(sandbox_.Read("drive_c/WINPOINT/INTRFACE/CREDIT/kavronet.EXP"), "not patched");
  EXPECT_EQ(sandbox_.Read("drive_c/WINPOINT/INTRFACE/CREDIT/kavronet.VND"), "[Interface]\r\n");

  fs::permissions(sandbox_.DriveC() / "windows", fs::perms(0777));
  point = DiscoverPointEnvironment(sandbox_.Files());
  EXPECT_FALSE(point.PointInstalled);
  EXPECT_THAT(point.Refused,
              HasSubstr("does not read Point's folders from C:\\windows\\winpoint.ini"));
  EXPECT_THAT(point.Refused, HasSubstr("may be written by other users"));
}

}  // namespace
}  // namespace tarnwick
