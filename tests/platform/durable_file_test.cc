// Crash-safe writes: the temporary file is the writer's own, never one planted beside it.
#include "platform/durable_file.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnwick
