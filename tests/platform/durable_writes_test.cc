// A group of durable writes: each file found as a single write finds it, the folder listed
// once for the group, and writes refused as single writes are.
#include "platform/durable_writes.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>

#include "support/control_error.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DurableWritesTest : public testing::SandboxTest {
 protected:
  std::set<std::string> FilesIn(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(DurableWritesTest, NamesAreFoundWithoutRegardToCaseAsTheGroupWritesThem) {
  sandbox_.Write("drive_c/Out/REPORT.TXT", "old");
  // Left by a killed writer (unlocked), and a live writer's (locked).
  sandbox_.Write("drive_c/Out/OTHER.TXT.0123456789abcdef.tmp", "half");
  const fs::path live = sandbox_.Write("drive_c/Out/OTHER.TXT.00000000000000ff.tmp", "writing");
  const int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  DurableWrites writes(sandbox_.Files());
  writes.Write("C:\\OUT\\report.txt", "replaced");
  writes.Write("C:\\out\\fresh.txt", "first");
  // A name the group made is found again in another spelling.
  writes.Write("C:\\out\\FRESH.TXT", "second");
  writes.Commit();
  close(held);

  EXPECT_EQ(sandbox_.Read("drive_c/Out/REPORT.TXT"), "replaced");
  EXPECT_EQ(sandbox_.Read("drive_c/Out/fresh.txt"), "second");
  EXPECT_THAT(FilesIn(sandbox_.DriveC() / "Out"),
              ElementsAre("OTHER.TXT.00000000000000ff.tmp", "REPORT.TXT", "fresh.txt"));
}

TEST_F(DurableWritesTest, WritesSingleWritesRefuseAreRefused) {
  const fs::path outside = sandbox_.Write("elsewhere/victim.txt", "kept");
  fs::create_directory_symlink(outside.parent_path(), sandbox_.DriveC() / "out");
  struct Case {
    const char* path;
    const char* why;
  };
  for (const Case& c :
       {Case{"C:\\no\\such\\folder\\x.txt", "C:\\no\\such\\folder\\x.txt"},
        Case{"C:\\out\\victim.txt", "leads out of drive C:"}, Case{"Q:\\x.txt", "no such drive"}}) {
    SCOPED_TRACE(c.path);
    DurableWrites writes(sandbox_.Files());
    try {
      writes.Write(c.path, "written");
      ADD_FAILURE() << "the write must be refused";
    } catch (const ControlError& error) {
      EXPECT_EQ(error.Number(), 75);
      EXPECT_THAT(error.Description(), HasSubstr(c.why));
    }
  }
  EXPECT_EQ(sandbox_.Read("elsewhere/victim.txt"), "kept");
}

}  // namespace
}  // namespace tarnwick
