// The agent's process limits, set in a child process so the tests' own stay as they are.
#include "platform/process_hardening.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class ProcessHardeningTest : public testing::SandboxTest {};

// HardenProcess runs in a forked child, which reports through its exit status whether it hardened;
// the parent then checks the modes of a folder and a file the child made after hardening.
TEST_F(ProcessHardeningTest, NewFilesAreTheUsersAloneAndNoCoreIsDumped) {
  const fs::path folder = sandbox_.Root() / "made";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HardenProcess();
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    fs::create_directories(folder / "inner");
    FILE* file = fopen((folder / "inner/log.txt").c_str(), "w");
    if (file != nullptr) fclose(file);
    // PR_GET_DUMPABLE gives 0 once the process is not dumpable, and both the soft and the hard
    // core limit must be zero.
    const bool hardened = prctl(PR_GET_DUMPABLE) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
    // _exit ends the child without running the atexit handlers and static destructors it copied
    // from the test process.
    _exit(hardened ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "still dumpable, or a core limit above 0";
  // create_directories asks for mode 0777 and fopen for 0666, so these results mean every group
  // and other bit was removed as the child made them.
  EXPECT_EQ(fs::status(folder / "inner").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(folder / "inner/log.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace tarnwick
