// Whole-folder removal: links are not followed, roots and read-only entries stop it whole.
#include "platform/folder_removal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class FolderRemovalTest : public testing::SandboxTest {};

TEST_F(FolderRemovalTest, RemovesTheTreeButNotWhatItsLinksPointAt) {
  sandbox_.Write("drive_c/Old/logs/a.log", "a");
  const fs::path outside = sandbox_.Write("drive_d/keep.txt", "keep");
  fs::create_symlink(sandbox_.DriveD(), sandbox_.DriveC() / "Old" / "d-link");
  hostfs::FolderRemoval removal = hostfs::RemoveFolderTree(sandbox_.Files(), "c:\\old");
  EXPECT_TRUE(removal.removed) << removal.reason;
  EXPECT_FALSE(fs::exists(sandbox_.DriveC() / "Old"));
  EXPECT_TRUE(fs::exists(outside));
}

TEST_F(FolderRemovalTest, RefusalsLeaveEverythingInPlace) {
  sandbox_.Write("drive_c/Old/a.txt", "a");
  const fs::path locked = sandbox_.Write("drive_c/Old/sub/b.txt", "b");
  fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);
  struct Case {
    std::string path, reason;
  } cases[] = {
      {"C:\\Old", "C:\\Old\\sub\\b.txt is read-only"},
      {"C:", "is the root folder of a drive"},
      {"D:\\", "is the root folder of a drive"},
      {"C:\\Missing", "does not exist"},
      {"Q:\\Old", "does not exist"},
      {"C:\\Old\\a.txt", "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    hostfs::FolderRemoval removal = hostfs::RemoveFolderTree(sandbox_.Files(), c.path);
    EXPECT_FALSE(removal.removed);
    EXPECT_THAT(removal.reason, HasSubstr(c.reason));
  }
  EXPECT_TRUE(fs::exists(sandbox_.DriveC() / "Old" / "a.txt"));
  EXPECT_TRUE(fs::exists(locked));
}

TEST_F(FolderRemovalTest, AFolderThatIsOrHoldsTheOneToKeepStays) {
  const fs::path kept = sandbox_.Write("drive_c/Old/LOS.ini", "[x]");
  sandbox_.Write("drive_d/other/a.txt", "a");
  fs::create_directory_symlink(sandbox_.DriveC() / "Old", sandbox_.DriveD() / "link");
  struct Case {
    const char *a, *b;
    bool overlap;
  } cases[] = {
      {"C:\\Old", "c:\\old\\", true},       {"C:\\Old", "D:\\link", true},
      {"C:\\Old", "D:\\link\\new\\", true}, {"D:\\link\\x", "C:\\Old", true},
      {"C:\\Old", "D:\\other", false},      {"C:\\Old", "C:\\Older", false},
      {"C:\\Old", "Q:\\Old", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(hostfs::FoldersOverlap(sandbox_.Files(), c.a, c.b), c.overlap);
    EXPECT_EQ(hostfs::FoldersOverlap(sandbox_.Files(), c.b, c.a), c.overlap);
  }
  hostfs::FolderRemoval removal =
      hostfs::RemoveFolderTree(sandbox_.Files(), "C:\\Old", "D:\\link\\");
  EXPECT_FALSE(removal.removed);
  EXPECT_THAT(removal.reason, HasSubstr("are one folder on this computer"));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(hostfs::RemoveFolderTree(sandbox_.Files(), "C:\\Old", "D:\\other").removed);
}

}  // namespace
}  // namespace tarnwick
