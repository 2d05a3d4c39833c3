// Whole-folder removal: links are not followed, roots and read-only entries stop it whole.
#include "platform/folder_removal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class FolderRemovalTest : public testing::SandboxTest {};

TEST_F(FolderRemovalTest, RemovesTheTreeButNotWhatItsLinksPointAt) {
  sandbox_.Write("drive_c/Old/logs/a.log", "a");
  const fs::path outside = sandbox_.Write("drive_d/keep.txt", "keep");
  fs::create_symlink(sandbox_.DriveD(), sandbox_.DriveC() / "Old" / "d-link");
  hostfs::FolderRemoval removal = hostfs::RemoveFolderTree("c:\\old");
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
    hostfs::FolderRemoval removal = hostfs::RemoveFolderTree(c.path);
    EXPECT_FALSE(removal.removed);
    EXPECT_THAT(removal.reason, HasSubstr(c.reason));
  }
  EXPECT_TRUE(fs::exists(sandbox_.DriveC() / "Old" / "a.txt"));
  EXPECT_TRUE(fs::exists(locked));
}

}  // namespace
}  // namespace tarnwick
