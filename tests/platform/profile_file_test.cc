// Private-profile files: Windows reading rules, and writes that keep every other line.
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_primitives.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class ProfileFileTest : public testing::SandboxTest {};

// Reads a fixture from the TARNWICK_FIXTURES folder as raw bytes, so its CR LF line ends are kept;
// a missing fixture gives an empty string.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(TARNWICK_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The fixture is written as winpoint.ini under drive_c/windows but read as
// C:\WINDOWS\WinPoint.ini, so each part of the path matches without regard to case.
TEST_F(ProfileFileTest, ReadsFollowWindowsRules) {
  sandbox_.Write("drive_c/windows/winpoint.ini", Fixture("winpoint.ini"));
  const char* file = "C:\\WINDOWS\\WinPoint.ini";
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Section and key names match ignoring case, and the blanks around the fixture's padded
  // Application line are dropped from key and value. A line without = reads as a key with an empty
  // value, while a missing section or key gives the default. The same key may hold different
  // values in two sections.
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
    EXPECT_EQ(GetIniValue(sandbox_.Files(), file, c.section, c.key, "<default>"), c.expected);
  }
  EXPECT_EQ(GetIniValue(sandbox_.Files(), "C:\\windows\\missing.ini", "a", "b", "fallback"),
            "fallback");
  // A drive letter with no mapping reads as the default, like a missing file.
  EXPECT_EQ(GetIniValue(sandbox_.Files(), "Q:\\x.ini", "a", "b", "fallback"), "fallback");
}

TEST_F(ProfileFileTest, ReadsAreCutToTheBuffer) {
  sandbox_.Write("drive_c/long.ini", "[s]\nk=" + std::string(300, 'v') + "\n");
  // The 300-character value comes back cut to its first 254 characters.
  EXPECT_EQ(GetIniValue(sandbox_.Files(), "C:\\long.ini", "s", "k", ""), std::string(254, 'v'));
}

// The 4096 bytes come from a fixed arithmetic pattern, not from any profile text. Reading gives
// the default, yet a write still succeeds and its value then reads back.
TEST_F(ProfileFileTest, BinaryFilesGiveTheDefault) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  sandbox_.Write("drive_c/junk.ini", junk);
  EXPECT_EQ(GetIniValue(sandbox_.Files(), "C:\\junk.ini", "Directories", "Application", "none"),
            "none");
  EXPECT_TRUE(SetIniValue(sandbox_.Files(), "C:\\junk.ini", "Directories", "Application", "C:\\P"));
  EXPECT_EQ(GetIniValue(sandbox_.Files(), "C:\\junk.ini", "Directories", "Application", "none"),
            "C:\\P");
}

// Each step edits the expected copy by hand at the place the write should touch, then compares the
// whole file, so a change anywhere else fails.
TEST_F(ProfileFileTest, WritesKeepEveryOtherLineByteForByte) {
  const std::string original = Fixture("winpoint.ini");
  sandbox_.Write("drive_c/w.ini", original);

  // Replacing a value changes only that line; the key keeps the file's spelling.
  ASSERT_TRUE(SetIniValue(sandbox_.Files(), "C:\\w.ini", "directories", "APPLICATION", "D:\\NEW"));
  std::string expected = original;
  // The 26 characters are the whole padded line with blanks on both sides, so the new line has no
  // padding and keeps the file's spelling Application although APPLICATION was passed.
  expected.replace(expected.find("  Application = C:\\POINT  "), 26, "Application=D:\\NEW");
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);

  // A new key goes after the section's last filled line, before its blank line.
  ASSERT_TRUE(SetIniValue(sandbox_.Files(), "C:\\w.ini", "Directories", "NewKey", "v"));
  // 28 is the length of the found text with its CR LF, so NewKey=v goes straight after the lonely
  // line.
  expected.insert(expected.find("lonely line without equals\r\n") + 28, "NewKey=v\r\n");
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);

  // A key in the unterminated last line gets its value and a line break.
  ASSERT_TRUE(SetIniValue(sandbox_.Files(), "C:\\w.ini", "Last", "Other", "2"));
  // The fixture's last line has no line break, so the write first ends it with CR LF and then adds
  // its own line, ended the same way.
  expected += "\r\nOther=2\r\n";
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);

  // A new section follows the last line.
  ASSERT_TRUE(SetIniValue(sandbox_.Files(), "C:\\w.ini", "Fresh", "k", "v"));
  expected += "[Fresh]\r\nk=v\r\n";
  EXPECT_EQ(sandbox_.Read("drive_c/w.ini"), expected);
  EXPECT_EQ(GetIniValue(sandbox_.Files(), "C:\\w.ini", "fresh", "K", ""), "v");
}

// Whatever a file held, a value written can be read back: a lone CR (which splits no line
// when read) never ends a line the writer adds.
TEST_F(ProfileFileTest, WhatIsWrittenReadsBack) {
  // Every content ends in a bare CR, alone or after a line. The write must still make s readable
  // in section D, and no header may follow a bare CR, where reading would not split it off.
  const std::string contents[] = {"\r",           "\r\r",           "x\r", "[D]\r", "[D]\ns=1\r",
                                  "[D]\r\nt=2\r", "[E]\nk=v\n[D]\r"};
  for (const std::string& content : contents) {
    SCOPED_TRACE(::testing::PrintToString(content));
    sandbox_.Write("drive_c/p.ini", content);
    ASSERT_TRUE(SetIniValue(sandbox_.Files(), "C:\\p.ini", "D", "s", "written"));
    EXPECT_EQ(GetIniValue(sandbox_.Files(), "C:\\p.ini", "D", "s", "(none)"), "written");
    EXPECT_EQ(sandbox_.Read("drive_c/p.ini").find("\r["), std::string::npos);
  }
}

// A missing file is made with CR LF line ends, while a file that uses LF alone gets LF on added
// lines. A value holding line breaks is refused and leaves the file as it was. A write into a
// missing folder or to an unmapped drive fails.
TEST_F(ProfileFileTest, WritesMakeFilesAndRefuseForgedLines) {
  ASSERT_TRUE(SetIniValue(sandbox_.Files(), "C:\\new.ini", "Section", "Key", "Value"));
  EXPECT_EQ(sandbox_.Read("drive_c/new.ini"), "[Section]\r\nKey=Value\r\n");
  sandbox_.Write("drive_c/unix.ini", "[a]\nx=1\n");
  ASSERT_TRUE(SetIniValue(sandbox_.Files(), "C:\\unix.ini", "a", "y", "2"));
  EXPECT_EQ(sandbox_.Read("drive_c/unix.ini"), "[a]\nx=1\ny=2\n");
  EXPECT_FALSE(SetIniValue(sandbox_.Files(), "C:\\unix.ini", "a", "y", "2\r\n[evil]\r\nz=3"));
  EXPECT_EQ(sandbox_.Read("drive_c/unix.ini"), "[a]\nx=1\ny=2\n");
  EXPECT_FALSE(SetIniValue(sandbox_.Files(), "C:\\missing\\folder\\x.ini", "a", "b", "c"));
  EXPECT_FALSE(SetIniValue(sandbox_.Files(), "Q:\\x.ini", "a", "b", "c"));
}

// Where Windows' profile calls behave in ways a line-by-line reading would miss. Each case
// may write a value first, then reads one back and checks the file's bytes.
TEST_F(ProfileFileTest, WindowsBehaviourAtTheEdges) {
  struct Case {
    const char* what;
    std::string before;  // the file's bytes; "" for no file
    const char* section;
    const char* key;
    const char* set;  // the value written first, or nullptr
    const char* fallback;
    std::string read;   // what GetIniValue returns afterwards
    // An empty string also means nothing is compared here.
    std::string after;  // the file's bytes afterwards; "" to leave unchecked
  };
  // An unclosed header still names a section, matched ignoring its trailing blanks and case. A
  // line starting with ; is never a key, and writing that key adds a separate line. The fallback
  // loses trailing spaces but keeps a trailing tab and leading blanks. The literal split after
  // \xF3 stops the following d from being read as part of the hex escape.
  const Case cases[] = {
      {"unclosed header names the section", "[Name   \r\nk=1\r\n", "name", "k", nullptr, "d", "1",
       ""},
      {"unclosed header takes a value", "[Name   \r\nk=1\r\n", "Name", "j", "2", "d", "2",
       "[Name   \r\nk=1\r\nj=2\r\n"},
      {"comment is no key", "[s]\r\n;key=1\r\n", "s", ";key", nullptr, "d", "d", ""},
      {"key beside a comment", "[s]\r\n;k=1\r\n", "s", "k", "2", "d", "2",
       "[s]\r\n;k=1\r\nk=2\r\n"},
      {"default loses trailing spaces only", "", "s", "k", nullptr, "  d e \t ", "  d e \t", ""},
      {"default keeps a trailing tab", "", "s", "k", nullptr, "d\t", "d\t", ""},
      {"new section follows the last line", "[a]\r\nx=1\r\n", "b", "k", "v", "", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"new section after an unterminated line", "[a]\r\nx=1", "b", "k", "v", "", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"byte-order mark kept, value replaced", "\xEF\xBB\xBF[s]\r\nk=old\r\n", "s", "k", "new", "",
       "new", "\xEF\xBB\xBF[s]\r\nk=new\r\n"},
      {"byte-order mark file is UTF-8", "\xEF\xBB\xBF[s]\r\nk=old\r\n", "s", "k", "café", "",
       "café", "\xEF\xBB\xBF[s]\r\nk=café\r\n"},
      {"Windows-1252 value read", "[s]\r\nk=caf\xE9 \x80\r\n", "s", "k", nullptr, "", "café €", ""},
      {"Windows-1252 names and value written", "[S\xE9]\r\n", "sé", "Clé", "Pré", "", "Pré",
       "[S\xE9]\r\nCl\xE9=Pr\xE9\r\n"},
      {"no Windows-1252 form becomes ?", "", "s", "k", "Łódź", "", "?ód?",
       "[s]\r\nk=?\xF3"
       "d?\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is removed first, so no case sees the bytes the one before it left.
    std::filesystem::remove(sandbox_.DriveC() / "edge.ini");
    if (!c.before.empty()) sandbox_.Write("drive_c/edge.ini", c.before);
    if (c.set) {
      EXPECT_TRUE(SetIniValue(sandbox_.Files(), "C:\\edge.ini", c.section, c.key, c.set));
    }
    // Windows-1252 files read as UTF-8, and UTF-8 names and values are written back in
    // Windows-1252 unless the file starts with a byte-order mark. A character with no Windows-1252
    // form is written as ?.
    EXPECT_EQ(GetIniValue(sandbox_.Files(), "C:\\edge.ini", c.section, c.key, c.fallback), c.read);
    if (!c.after.empty()) {
      EXPECT_EQ(sandbox_.Read("drive_c/edge.ini"), c.after);
    }
  }
  // Keys that would read back as a comment or as a header are refused on write.
  EXPECT_FALSE(SetIniValue(sandbox_.Files(), "C:\\edge.ini", "s", ";k", "v"));
  EXPECT_FALSE(SetIniValue(sandbox_.Files(), "C:\\edge.ini", "s", "[k]", "v"));
}

}  // namespace
}  // namespace tarnwick
