// The activity log: silence outside debug mode, file naming, line format, masking.
#include "control/activity_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/manual_clocks.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class ActivityLogTest : public testing::SandboxTest {};

TEST_F(ActivityLogTest, LogIsSilentOutsideDebugMode) {
  // All times in these tests are set on the manual clock, so file names and line stamps are fixed.
  ManualWallClock clock(LocalTimePoint(2026, 12, 5, 10, 35, 12));
  ActivityLog log(clock);
  // The second argument is the debug flag, and it is false here.
  log.LogActivity(sandbox_.Files(), false, "C:\\Program Files\\Tarnwick\\", "nothing");
  EXPECT_EQ(log.Path("C:\\Program Files\\Tarnwick\\"), "");
  // C: maps to the sandbox's drive_c, and not even the folder is created when the flag is false.
  EXPECT_FALSE(std::filesystem::exists(sandbox_.DriveC() / "Program Files"));
}

TEST_F(ActivityLogTest, LogFileIsNamedByItsFirstLine) {
  // The file name is month-day-two-digit year, then the time in 24-hour form. For 2026-12-05
  // 10:35:12 that gives "12-05-26 103512".
  ManualWallClock clock(LocalTimePoint(2026, 12, 5, 10, 35, 12));
  ActivityLog log(clock);
  // A message with line breaks is written as it is, under one stamp.
  log.LogActivity(sandbox_.Files(), true, "C:\\Program Files\\Tarnwick\\",
                  "<request>\r\n  <a/>\r\n</request>");
  // Five hours later, the stamp reads 3:35:12 PM. Stamps use a 12-hour clock with no leading zeros
  // on the month, day or hour.
  clock.Advance(std::chrono::hours(5));
  // Debug mode going off and on again keeps the same file.
  log.LogActivity(sandbox_.Files(), false, "C:\\Program Files\\Tarnwick\\", "skipped");
  log.LogActivity(sandbox_.Files(), true, "C:\\Program Files\\Tarnwick\\", "Saving report");
  EXPECT_EQ(log.Path("C:\\Program Files\\Tarnwick\\"),
            "C:\\Program Files\\Tarnwick\\logs\\12-05-26 103512.log");
  EXPECT_EQ(sandbox_.Read("drive_c/Program Files/Tarnwick/logs/12-05-26 103512.log"),
            "12/5/2026 10:35:12 AM: <request>\r\n  <a/>\r\n</request>\r\n"
            "12/5/2026 3:35:12 PM: Saving report\r\n");
}

TEST_F(ActivityLogTest, OpeningNoteLeadsTheFileOnce) {
  ManualWallClock clock(LocalTimePoint(2026, 12, 5, 10, 35, 12));
  ActivityLog log(clock);
  log.SetOpeningNote("sample templates");
  // A call with the flag off neither writes the note nor uses it up.
  log.LogActivity(sandbox_.Files(), false, "C:\\T\\", "skipped");
  log.LogActivity(sandbox_.Files(), true, "C:\\T\\", "one");
  log.LogActivity(sandbox_.Files(), true, "C:\\T\\", "two");
  // The note takes the stamp of the first written line and appears only once.
  EXPECT_EQ(sandbox_.Read("drive_c/T/logs/12-05-26 103512.log"),
            "12/5/2026 10:35:12 AM: sample templates\r\n12/5/2026 10:35:12 AM: one\r\n"
            "12/5/2026 10:35:12 AM: two\r\n");
}

// Two controls of one agent working in two install folders: each folder's lines go to a file
// of its own there, not to the folder that logged first.
TEST_F(ActivityLogTest, EachInstallFolderHasItsOwnFile) {
  ManualWallClock clock(LocalTimePoint(2026, 12, 5, 10, 35, 12));
  ActivityLog log(clock);
  log.LogActivity(sandbox_.Files(), true, "C:\\A\\", "first folder");
  clock.Advance(std::chrono::seconds(1));
  // Files are named when a folder first logs, so this second folder, logged one second later, gets
  // 103513.
  log.LogActivity(sandbox_.Files(), true, "D:\\B\\", "second folder");
  log.LogActivity(sandbox_.Files(), true, "C:\\A\\", "first again");
  EXPECT_EQ(log.Path("C:\\A\\"), "C:\\A\\logs\\12-05-26 103512.log");
  EXPECT_EQ(log.Path("D:\\B\\"), "D:\\B\\logs\\12-05-26 103513.log");
  EXPECT_EQ(sandbox_.Read("drive_c/A/logs/12-05-26 103512.log"),
            "12/5/2026 10:35:12 AM: first folder\r\n12/5/2026 10:35:13 AM: first again\r\n");
  EXPECT_EQ(sandbox_.Read("drive_d/B/logs/12-05-26 103513.log"),
            "12/5/2026 10:35:13 AM: second folder\r\n");
}

// An install folder given as a host path gets its logs folder too (the log's name is joined
// with "\", which a host path reads as "/").
TEST_F(ActivityLogTest, HostPathInstallFolderLogs) {
  ManualWallClock clock(LocalTimePoint(2026, 12, 5, 10, 35, 12));
  ActivityLog log(clock);
  // The trailing "/" ends the folder path, and the logs folder goes under it on the host.
  const std::string install = (sandbox_.Root() / "install").string() + "/";
  log.LogActivity(sandbox_.Files(), true, install, "one");
  EXPECT_EQ(sandbox_.Read("install/logs/12-05-26 103512.log"), "12/5/2026 10:35:12 AM: one\r\n");
}

TEST_F(ActivityLogTest, LogErrorsPropagate) {
  // A plain file at the folder's place makes creating the logs folder fail.
  sandbox_.Write("drive_c/blocked", "a file where the folder should be");
  ManualWallClock clock(LocalTimePoint(2026, 1, 2, 3, 4, 5));
  ActivityLog log(clock);
  EXPECT_ANY_THROW(log.LogActivity(sandbox_.Files(), true, "C:\\blocked\\", "x"));
}

// Tag names match in any case, and attributes are kept. A self-closing tag and longer names such
// as passwordhint stay unchanged. The parameters OldPass, NewPass and NewPass2 are masked up to
// the next "&" only when their whole name matches. An unterminated tag is left alone, and every
// masked value becomes exactly four asterisks.
TEST(MaskPasswordsTest, PasswordsNeverReachTheLog) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"<login><userid>u</userid><password>s3cr&amp;t</password></login>",
       "<login><userid>u</userid><password>****</password></login>"},
      {"<PASSWORD a=\"1\">x</PASSWORD>", "<PASSWORD a=\"1\">****</PASSWORD>"},
      {"<password/><passwordhint>keep</passwordhint>",
       "<password/><passwordhint>keep</passwordhint>"},
      {"PID=1&SID=0&UID=u&OldPass=old&NewPass=new1&NewPass2=new1",
       "PID=1&SID=0&UID=u&OldPass=****&NewPass=****&NewPass2=****"},
      {"XOldPass=keep", "XOldPass=keep"},
      {"<password>unterminated", "<password>unterminated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MaskPasswords(c.in), c.out);
  }
  // The input is 8 MiB (8 << 20 bytes) with nothing to mask, so it must come back at full length.
  std::string huge(8 << 20, 'x');
  EXPECT_EQ(MaskPasswords(huge).size(), huge.size());
}

}  // namespace
}  // namespace tarnwick
