// Private-profile files: Windows reading rules, and writes that keep every other line.
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sandbox.h"
#include "support/file_primitives.h"

namespace tarnwick {
namespace {

class ProfileFileTest : public testing::SandboxTest {};

std::string Fixture(const char* name) {
  std::ifstream in(std::string(TARNWICK_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(ProfileFileTest, ReadsFollowWindowsRules) {
  sandbox_.Write("drive_c/windows/winpoint.ini", Fixture("winpoint.ini"));
  const char* file = "C:\\WINDOWS\\WinPoint.ini";
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Directories", "Application", "C:\\POINT"},
      {"DIRECTORIES", "application", "C:\\POINT"},
      {"Directories", "Templates", "C:\\POINT\\TEMPLATES"},
      {"Directories", "FOLDER0", "C:\\POINT\\DATA"},
      {"Directories", "lonely line without equals", ""},
      {"Directories", "Version", "<default>"},
      {"Program Version", "Version", "5.3c"},
      {"Spaced Section", "key", "spaced value"},
      {"Last", "Entry", "1"},
      {"Missing", "Entry", "<default>"},
      {"Directories", "Missing", "<default>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(GetIniValue(file, c.section, c.key, "<default>"), c.expected);
  }
  EXPECT_EQ(GetIniValue("C:\\windows\\missing.ini", "a", "b", "fallback"), "fallback");
  EXPECT_EQ(GetIniValue("Q:\\x.ini", "a", "b", "fallback"), "fallback");
}

TEST_F(ProfileFileTest, ReadsAreCutToTheBuffer) {
  sandbox_.Write("drive_c/long.ini", "[s]\nk=" + std::string(300, 'v') + "\n");
  EXPECT_EQ(GetIniValue("C:\\long.ini", "s", "k", ""), std::string(254, 'v'));
}

TEST_F(ProfileFileTest, BinaryFilesGiveTheDefault) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  sandbox_.Write("drive_c/junk.ini", junk);
  EXPECT_EQ(GetIniValue("C:\\junk.ini", "Directories", "Application", "none"), "none");
  EXPECT_TRUE(SetIniValue("C:\\junk.ini", "Directories", "Application", "C:\\P"));
  EXPECT_EQ(GetIniValue("C:\\junk.ini", "Directories", "Application", "none"), "C:\\P");
}

TEST_F(ProfileFileTest, WritesKeepEveryOtherLineByteForByte) {
  const std::string original = Fixture("winpoint.ini");
  sandbox_.Write("drive_c/w.ini", original);

  // Replacing a value changes only that line; the key keeps the file's spelling.
  ASSERT_TRUE(SetIniValue("C:\\w.ini", "directories", "APPLICATION", "D:\\NEW"));
  std::string expected = original;
  expected.replace(expected.find("  Application = C:\\POINT  "), 26, "Application=D:\\NEW");
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);

  // A new key goes after the section's last filled line, before its blank line.
  ASSERT_TRUE(SetIniValue("C:\\w.ini", "Directories", "NewKey", "v"));
  expected.insert(expected.find("lonely line without equals\r\n") + 28, "NewKey=v\r\n");
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);

  // A key in the unterminated last line gets its value and a line break.
  ASSERT_TRUE(SetIniValue("C:\\w.ini", "Last", "Other", "2"));
  expected += "\r\nOther=2\r\n";
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);

  // A new section is added at the end after a blank line.
  ASSERT_TRUE(SetIniValue("C:\\w.ini", "Fresh", "k", "v"));
  expected += "\r\n[Fresh]\r\nk=v\r\n";
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);
  EXPECT_EQ(GetIniValue("C:\\w.ini", "fresh", "K", ""), "v");
}

TEST_F(ProfileFileTest, WritesMakeFilesAndRefuseForgedLines) {
  ASSERT_TRUE(SetIniValue("C:\\new.ini", "Section", "Key", "Value"));
  EXPECT_EQ(sandbox_.Read("drive_c/new.ini"), "[Section]\r\nKey=Value\r\n");
  sandbox_.Write("drive_c/unix.ini", "[a]\nx=1\n");
  ASSERT_TRUE(SetIniValue("C:\\unix.ini", "a", "y", "2"));
  EXPECT_EQ(sandbox_.Read("drive_c/unix.ini"), "[a]\nx=1\ny=2\n");
  EXPECT_FALSE(SetIniValue("C:\\unix.ini", "a", "y", "2\r\n[evil]\r\nz=3"));
  EXPECT_EQ(sandbox_.Read("drive_c/unix.ini"), "[a]\nx=1\ny=2\n");
  EXPECT_FALSE(SetIniValue("C:\\missing\\folder\\x.ini", "a", "b", "c"));
  EXPECT_FALSE(SetIniValue("Q:\\x.ini", "a", "b", "c"));
}

}  // namespace
}  // namespace tarnwick
