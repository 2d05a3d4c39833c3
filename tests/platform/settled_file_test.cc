// The settled-file watch: a file still being written is read only once it stopped changing.
#include "platform/settled_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/wall_clock.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::system_clock;

class SettledFileTest : public testing::SandboxTest {
 protected:
  // Writes the export file with the given modification time.
  void Write(std::string_view bytes, system_clock::time_point modified) {
    fs::path file = sandbox_.Write("drive_c/EXPORT/telmaro.exp", bytes);
    fs::last_write_time(file, std::chrono::file_clock::from_sys(modified));
  }
  FileState Look() { return watch_.Look("C:\\Export\\", "TELMARO.EXP", now_); }

  system_clock::time_point now_ = LocalTimePoint(2026, 12, 12, 9, 30, 0);
  SettledFileWatch watch_{sandbox_.Files()};
};

TEST_F(SettledFileTest, FileOfASecondAgoIsReadAtOnceWhateverTheCaseOfItsName) {
  sandbox_.Write("drive_c/EXPORT/other.txt", "x");
  EXPECT_EQ(Look(), FileState::kAbsent);
  Write("record", now_ - seconds(1));
  EXPECT_EQ(Look(), FileState::kReady);
}

TEST_F(SettledFileTest, FreshFileIsReadOnceUnchangedSinceThePreviousLook) {
  Write("rec", now_);
  EXPECT_EQ(Look(), FileState::kSettling);
  // Still being written: size and time moved.
  now_ += seconds(1) / 2;
  Write("record", now_);
  EXPECT_EQ(Look(), FileState::kSettling);
  // Unchanged since: read at the next look, even within the second.
  EXPECT_EQ(Look(), FileState::kReady);
  EXPECT_EQ(watch_.Taken()->size, 6u);
}

TEST_F(SettledFileTest, FileThatWentIsForgotten) {
  Write("record", now_);
  EXPECT_EQ(Look(), FileState::kSettling);
  fs::remove(sandbox_.DriveC() / "EXPORT/telmaro.exp");
  EXPECT_EQ(Look(), FileState::kAbsent);
  Write("record", now_);
  EXPECT_EQ(Look(), FileState::kSettling);
}

TEST_F(SettledFileTest, FileWrittenAgainAfterItWasTakenIsAnotherOne) {
  Write("first order", now_ - seconds(5));
  ASSERT_EQ(Look(), FileState::kReady);
  EXPECT_TRUE(watch_.StillTaken("C:\\Export\\", "TELMARO.EXP"));
  Write("second order", now_);
  EXPECT_FALSE(watch_.StillTaken("C:\\Export\\", "TELMARO.EXP"));
}

}  // namespace
}  // namespace tarnwick
