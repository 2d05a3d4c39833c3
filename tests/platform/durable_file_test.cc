// Crash-safe writes: the temporary file is the writer's own, never one planted beside it,
// and those that killed writers left are cleared by the next write of their file.
#include "platform/durable_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "platform/host_fs.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class DurableFileTest : public testing::SandboxTest {};

TEST_F(DurableFileTest, APlantedTemporaryNameIsNotWrittenThrough) {
  const std::filesystem::path victim = sandbox_.Write("elsewhere/victim.txt", "kept");
  const std::filesystem::path target = sandbox_.Write("spool/0000000001.xml", "old");
  std::filesystem::path planted = target;
  planted += ".tmp";
  std::filesystem::create_symlink(victim, planted);

  WriteFileDurably(target, "<root/>");
  EXPECT_EQ(sandbox_.Read("spool/0000000001.xml"), "<root/>");
  EXPECT_EQ(sandbox_.Read("elsewhere/victim.txt"), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(DurableFileTest, AKilledWritersTemporaryFileGoesWithTheNextWriteOfItsFile) {
  const std::filesystem::path folder = sandbox_.DriveC();
  const std::vector<std::pair<const char*, std::function<void()>>> writers = {
      {"a durable write", [&] { WriteFileDurably(folder / "SOAK1.txt", "report\r\n"); }},
      {"a drive write", [this] { sandbox_.Files().WriteFile("C:\\SOAK1.txt", "report\r\n"); }},
      {"a durable drive write",
       [this] { sandbox_.Files().WriteFileDurably("C:\\SOAK1.txt", "report\r\n"); }},
  };
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(folder);
    // Left by killed writers of this file, with and without the hidden form's dot.
    sandbox_.Write("drive_c/SOAK1.txt.0123456789abcdef.tmp", "half a rep");
    sandbox_.Write("drive_c/.SOAK1.txt.fedcba9876543210.tmp", "half");
    // A live writer's file, held locked as it is written.
    const std::filesystem::path live =
        sandbox_.Write("drive_c/SOAK1.txt.00000000000000ff.tmp", "being written");
    const int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Not this file's, or not a temporary file of the writers' form.
    sandbox_.Write("drive_c/SOAK12.txt.0123456789abcdef.tmp", "another file's");
    sandbox_.Write("drive_c/SOAK1.txt.notes.tmp", "the officer's");

    write();
    close(held);
    EXPECT_EQ(sandbox_.Read("drive_c/SOAK1.txt"), "report\r\n");
    EXPECT_THAT(FilesIn(folder),
                ::testing::ElementsAre("SOAK1.txt", "SOAK1.txt.00000000000000ff.tmp",
                                       "SOAK1.txt.notes.tmp", "SOAK12.txt.0123456789abcdef.tmp"));
  }
}

}  // namespace
}  // namespace tarnwick
