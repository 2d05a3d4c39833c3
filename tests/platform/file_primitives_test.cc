// Path, file, folder and profile primitives.
#include "platform/file_primitives.h"

#include <gtest/gtest.h>

#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class FilePrimitivesTest : public testing::SandboxTest {};

TEST(PathNamesTest, SplitPathsAtEitherSeparator) {
  struct Case {
    const char* path;
    const char* file;
    const char* folder;
    const char* base;
  };
  const Case cases[] = {
      {"C:/a/b.txt", "b.txt", "C:\\a\\", "b"},
      {"C:\\a\\b.tar.gz", "b.tar.gz", "C:\\a\\", "b.tar"},
      {"C:\\a\\", "", "C:\\a\\", ""},
      {"noslash.txt", "noslash.txt", "", "noslash"},
      {"ab", "ab", "ab", "ab"},
      {"a.", "a.", "a.", "a."},
      {"C:\\dir.d\\file", "file", "C:\\dir.d\\", "file"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNameOf(c.path), c.file);
    EXPECT_EQ(DirectoryOf(c.path), c.folder);
    EXPECT_EQ(BaseNameOf(c.path), c.base);
  }
}

TEST_F(FilePrimitivesTest, FileExistsFindsFilesOnly) {
  sandbox_.Write("drive_c/Point/WINPOINT.EXE", "MZ");
  struct Case {
    const char* path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\Point\\WINPOINT.EXE", true},
      {"c:\\point\\winpoint.exe", true},
      {"  C:\\Point\\WINPOINT.EXE  ", true},
      {"C:\\Point", false},
      {"C:\\Point\\*.EXE", false},
      {"C:\\Point\\other.exe", false},
      {"", false},
      {"   ", false},
      {"Z:\\Point\\WINPOINT.EXE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileExists(sandbox_.Files(), c.path), c.exists);
  }
}

TEST_F(FilePrimitivesTest, ShortPathsAreThePathsThemselves) {
  sandbox_.Write("drive_c/Program Files/Tarnwick/x.txt", "x");
  EXPECT_EQ(ShortPathOf(sandbox_.Files(), "C:\\Program Files\\Tarnwick\\x.txt"),
            "C:\\Program Files\\Tarnwick\\x.txt");
  EXPECT_EQ(ShortPathOf(sandbox_.Files(), "C:\\Program Files\\Tarnwick\\new.txt"),
            "C:\\Program Files\\Tarnwick\\new.txt");
  EXPECT_EQ(ShortPathOf(sandbox_.Files(), "C:\\Program Files\\Gone\\new.txt"), "");
  std::string deep = "C:\\Program Files\\Tarnwick\\" + std::string(300, 'n');
  EXPECT_EQ(ShortPathOf(sandbox_.Files(), deep).size(), 255u);
}

TEST_F(FilePrimitivesTest, EnsureDirectoryMakesEachLevel) {
  std::filesystem::create_directories(sandbox_.DriveC() / "one");
  EXPECT_FALSE(EnsureDirectory(sandbox_.Files(), "C:\\one\\two\\three\\", false));
  EXPECT_TRUE(EnsureDirectory(sandbox_.Files(), "C:\\one\\two\\three\\", true));
  EXPECT_TRUE(std::filesystem::is_directory(sandbox_.DriveC() / "one" / "two" / "three"));
  EXPECT_TRUE(EnsureDirectory(sandbox_.Files(), "c:\\ONE\\two\\", false));
  // Text after the last "\" is a file name, not a folder.
  EXPECT_TRUE(EnsureDirectory(sandbox_.Files(), "C:\\one\\made\\notmade", true));
  EXPECT_TRUE(std::filesystem::is_directory(sandbox_.DriveC() / "one" / "made"));
  EXPECT_FALSE(std::filesystem::exists(sandbox_.DriveC() / "one" / "made" / "notmade"));
  // A level blocked by a file cannot be made.
  sandbox_.Write("drive_c/blocked", "file");
  EXPECT_FALSE(EnsureDirectory(sandbox_.Files(), "C:\\blocked\\sub\\", true));
  EXPECT_FALSE(EnsureDirectory(sandbox_.Files(), "Q:\\x\\", true));
  // Host paths are split at "/".
  auto host = (sandbox_.Root() / "host" / "a").string() + "/";
  EXPECT_TRUE(EnsureDirectory(sandbox_.Files(), host, true));
  EXPECT_TRUE(std::filesystem::is_directory(sandbox_.Root() / "host" / "a"));
}

}  // namespace
}  // namespace tarnwick
