// The drive map and the host file system under it.
#include "platform/host_fs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/drive_map.h"
#include "support/control_error.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
class HostFsTest : public testing::SandboxTest {};

TEST(DriveMapTest, ParsesSpecInAnyLetterCase) {
  DriveMap map = DriveMap::FromSpec("c=/srv/c; D:=/mnt/d ;");
  EXPECT_EQ(map.FolderOf('C'), std::filesystem::path("/srv/c"));
  EXPECT_EQ(map.FolderOf('d'), std::filesystem::path("/mnt/d"));
  EXPECT_FALSE(map.FolderOf('E'));
  EXPECT_THAT(map.Letters(), ElementsAre('C', 'D'));
  for (const char* bad : {"C", "CC=/x", "C=", "1=/x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DriveMap::FromSpec(bad), std::invalid_argument);
  }
}

TEST_F(HostFsTest, WinePrefixDrivesComeFromDosdevices) {
  auto prefix = sandbox_.Root() / "wine";
  std::filesystem::create_directories(prefix / "drive_c");
  std::filesystem::create_directories(prefix / "dosdevices");
  std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
  std::filesystem::create_symlink("/dev/null", prefix / "dosdevices" / "c::");
  DriveMap map = DriveMap::FromWinePrefix(prefix);
  EXPECT_THAT(map.Letters(), ElementsAre('C'));
  EXPECT_EQ(map.FolderOf('C'), std::filesystem::canonical(prefix / "drive_c"));
  EXPECT_THROW(DriveMap::FromWinePrefix(sandbox_.Root() / "none"), std::invalid_argument);
}

TEST_F(HostFsTest, PathsResolveWithoutRegardToCase) {
  sandbox_.Write("drive_c/Point/BORROWER/smith.brw", "x");
  struct Case {
    const char* path;
    std::filesystem::path expected;  // relative to the sandbox root; empty: no host path
  };
  const Case cases[] = {
      {"C:\\POINT\\borrower\\SMITH.BRW", "drive_c/Point/BORROWER/smith.brw"},
      {"c:/point/Borrower/new.brw", "drive_c/Point/BORROWER/new.brw"},
      {"C:\\Point\\Missing\\Deeper", "drive_c/Point/Missing/Deeper"},
      {"c:\\point\\borrower\\1.200", "drive_c/Point/BORROWER/1.200"},
      {"C:\\..\\..\\etc\\passwd", "drive_c/etc/passwd"},
      {"C:\\Point\\.\\BORROWER\\..\\x", "drive_c/Point/x"},
      {"D:", "drive_d"},
      {"E:\\x", ""},
      {"relative\\x", ""},
      {"\\\\server\\share\\x", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto host = sandbox_.Files().ToHost(c.path);
    if (c.expected.empty()) {
      EXPECT_FALSE(host);
    } else {
      ASSERT_TRUE(host);
      EXPECT_EQ(*host, sandbox_.Root() / c.expected);
    }
  }
  EXPECT_EQ(sandbox_.Files().ToHost("/usr/Bin"), std::filesystem::path("/usr/Bin"));
  // A folder the system joined names to with "\" folds as a Windows path does.
  EXPECT_EQ(sandbox_.Files().ToHost("/srv/install/..\\..\\..\\etc\\x\\"),
            std::filesystem::path("/etc/x"));
  EXPECT_EQ(sandbox_.Files().ToHost("/srv/install/DEMO\\officer\\TELMARO.EXP"),
            std::filesystem::path("/srv/install/DEMO/officer/TELMARO.EXP"));
}

TEST(WildcardTest, FollowsWindowsMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.833", "order1.833", true},
      {"*.833", "ORDER1.833", true},
      {"*.833", "order1.8330", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", ".hidden", true},
      {"*.vnd", "kavro.VND", true},
      {"*.vnd", "kavro.vnd.bak", false},
      {"TELMARO.EXP", "telmaro.exp", true},
      {"a?c.txt", "abc.txt", true},
      {"a?c.txt", "ac.txt", false},
      {"name.*", "name", true},
      {"name.*", "name.txt", true},
      {"*.", "noext", true},
      {"*.", "has.ext", false},
      {"*a*b*", "xxaYYbzz", true},
      {"*a*b", "xxaYYbzz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.name);
    EXPECT_EQ(hostfs::WildcardMatch(c.pattern, c.name), c.match);
  }
}

TEST_F(HostFsTest, ListingsAreSortedAndFiltered) {
  for (const char* name : {"b.833", "A.833", "c.txt", "Z.833"}) {
    sandbox_.Write(std::string("drive_c/in/") + name, "x");
  }
  std::filesystem::create_directories(sandbox_.DriveC() / "in" / "sub.833");
  EXPECT_THAT(sandbox_.Files().List("C:\\IN\\*.833"), ElementsAre("A.833", "b.833", "Z.833"));
  EXPECT_THAT(sandbox_.Files().List("C:\\in\\*.*", hostfs::EntryKind::kDirectories),
              ElementsAre("sub.833"));
  EXPECT_THAT(sandbox_.Files().List("C:\\in\\*.*", hostfs::EntryKind::kAll),
              ElementsAre("A.833", "b.833", "c.txt", "sub.833", "Z.833"));
  EXPECT_TRUE(sandbox_.Files().List("C:\\nowhere\\*.*").empty());
  EXPECT_TRUE(sandbox_.Files().List("Q:\\*.*").empty());
}

TEST_F(HostFsTest, WritesReplaceWholeFilesAndReportFailures) {
  sandbox_.Files().WriteFile("C:\\out.txt", "first version, long");
  sandbox_.Files().WriteFile("C:\\OUT.TXT", "second");
  EXPECT_EQ(sandbox_.Read("drive_c/out.txt"), "second");
  sandbox_.Files().AppendFile("c:\\out.txt", "+more");
  EXPECT_EQ(sandbox_.Files().ReadFile("C:\\Out.txt"), "second+more");
  sandbox_.Files().WriteFileDurably("C:\\Out.txt", "durable");
  EXPECT_EQ(sandbox_.Read("drive_c/out.txt"), "durable");
  // No temporary file is left beside it.
  EXPECT_THAT(sandbox_.Files().List("C:\\*.*"), ElementsAre("out.txt"));
  EXPECT_FALSE(sandbox_.Files().ReadFile("C:\\missing.txt"));
  for (auto write : {&HostFiles::WriteFile, &HostFiles::WriteFileDurably}) {
    try {
      (sandbox_.Files().*write)("C:\\no\\such\\folder\\x.txt", "x");
      ADD_FAILURE() << "a write into a missing folder must fail";
    } catch (const ControlError& error) {
      EXPECT_EQ(error.Number(), 75);
      EXPECT_THAT(error.Description(), ::testing::HasSubstr("C:\\no\\such\\folder\\x.txt"));
    }
  }
  EXPECT_TRUE(sandbox_.Files().RemoveFile("C:\\OUT.txt"));
  EXPECT_FALSE(sandbox_.Files().RemoveFile("C:\\OUT.txt"));
}

// Links planted in a drive folder lead no write out of it, and the temporary file of a
// whole-file write is never one that somebody else made.
TEST_F(HostFsTest, WritesStayInTheirDriveFolder) {
  namespace fs = std::filesystem;
  const fs::path outside = sandbox_.Write("elsewhere/victim.txt", "kept");
  fs::create_directories(sandbox_.Root() / "drive_c" / "in");
  fs::create_directory_symlink(outside.parent_path(), sandbox_.Root() / "drive_c" / "out");
  fs::create_symlink(outside, sandbox_.Root() / "drive_c" / "in" / "link.txt");
  // The old fixed temporary name, planted as a link to the victim.
  fs::create_symlink(outside, sandbox_.Root() / "drive_c" / "in" / "order.txt.tarnwick-tmp");
  for (const char* path : {"C:\\out\\victim.txt", "C:\\in\\link.txt", "C:\\OUT\\new.txt"}) {
    SCOPED_TRACE(path);
    for (auto write :
         {&HostFiles::WriteFile, &HostFiles::WriteFileDurably, &HostFiles::AppendFile}) {
      try {
        (sandbox_.Files().*write)(path, "written");
        ADD_FAILURE() << "a write out of drive C:";
      } catch (const ControlError& error) {
        EXPECT_EQ(error.Number(), 75);
        EXPECT_THAT(error.Description(), ::testing::HasSubstr("leads out of drive C:"));
      }
    }
  }
  sandbox_.Files().WriteFile("C:\\in\\order.txt", "order");
  EXPECT_EQ(sandbox_.Read("drive_c/in/order.txt"), "order");
  EXPECT_EQ(sandbox_.Read("elsewhere/victim.txt"), "kept");
  EXPECT_FALSE(fs::exists(sandbox_.Root() / "elsewhere" / "new.txt"));
}

// An install folder holds its writes, on a drive or as a host path: links inside it lead no
// write out of it, while a folder reached through a link of its own is still itself.
TEST_F(HostFsTest, WritesStayInTheirInstallFolder) {
  namespace fs = std::filesystem;
  const fs::path root = sandbox_.Root();
  sandbox_.Write("elsewhere/victim.txt", "kept");
  sandbox_.Write("drive_c/other/kept.txt", "kept");
  fs::create_directories(root / "inst" / "P");
  fs::create_directories(root / "drive_c" / "Tarnwick");
  fs::create_directory_symlink(root / "elsewhere", root / "inst" / "out");
  fs::create_symlink(root / "elsewhere" / "victim.txt", root / "inst" / "P" / "file.lnk");
  fs::create_directory_symlink(root / "inst", root / "inst-link");
  fs::create_directory_symlink(root / "drive_c" / "other", root / "drive_c" / "Tarnwick" / "logs");
  const std::string inst = (root / "inst").string();
  sandbox_.Files().ConfineWritesTo(inst + "/");
  sandbox_.Files().ConfineWritesTo((root / "inst-link").string());
  sandbox_.Files().ConfineWritesTo("C:\\Tarnwick\\");
  struct Case {
    std::string path;
    std::string refusal;  // "" when the write lands
    const char* lands_at;
  };
  const Case cases[] = {
      {inst + "/P/x.txt", "", "inst/P/x.txt"},
      {inst + "\\P\\..\\Q.txt", "", "inst/Q.txt"},
      {(root / "inst-link" / "P" / "y.txt").string(), "", "inst/P/y.txt"},
      {inst + "/out/victim.txt", "leads out of the folder " + inst, nullptr},
      {inst + "/P/file.lnk", "leads out of the folder " + inst, nullptr},
      {inst + "/P/../out/new.txt", "leads out of the folder " + inst, nullptr},
      {"C:\\Tarnwick\\logs\\kept.txt", "leads out of the folder C:\\Tarnwick\\", nullptr},
      {"C:\\Tarnwick\\log.txt", "", "drive_c/Tarnwick/log.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (auto write :
         {&HostFiles::WriteFile, &HostFiles::WriteFileDurably, &HostFiles::AppendFile}) {
      try {
        (sandbox_.Files().*write)(c.path, "w");
        EXPECT_EQ(c.refusal, "") << "the write landed";
      } catch (const ControlError& error) {
        EXPECT_EQ(error.Number(), 75);
        EXPECT_THAT(error.Description(), ::testing::HasSubstr(c.refusal));
        EXPECT_NE(c.refusal, "") << error.Description();
      }
    }
    if (c.lands_at != nullptr) {
      EXPECT_EQ(sandbox_.Read(c.lands_at), "ww");
    }
  }
  EXPECT_EQ(sandbox_.Read("elsewhere/victim.txt"), "kept");
  EXPECT_EQ(sandbox_.Read("drive_c/other/kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(root / "elsewhere" / "new.txt"));
}

// Each control's files hold the writes of its own install folder only: a second control of
// the agent, working in another folder, is neither held to the first one's folder nor frees it.
TEST_F(HostFsTest, WriteRootsBelongToTheFilesThatNameThem) {
  namespace fs = std::filesystem;
  sandbox_.Write("drive_c/B/kept.txt", "kept");
  fs::create_directories(sandbox_.DriveC() / "A");
  fs::create_directory_symlink(sandbox_.DriveC() / "B", sandbox_.DriveC() / "A" / "out");
  HostFiles first = sandbox_.Files();
  first.ConfineWritesTo("C:\\A\\");
  HostFiles second = sandbox_.Files();
  second.ConfineWritesTo("C:\\B\\");
  EXPECT_THROW(first.WriteFile("C:\\A\\out\\kept.txt", "first"), ControlError);
  EXPECT_EQ(sandbox_.Read("drive_c/B/kept.txt"), "kept");
  // The link stays inside drive C:, and the second control's folder is not the link's.
  second.WriteFile("C:\\A\\out\\kept.txt", "second");
  EXPECT_EQ(sandbox_.Read("drive_c/B/kept.txt"), "second");
  sandbox_.Files().WriteFile("C:\\A\\out\\new.txt", "free");
  EXPECT_EQ(sandbox_.Read("drive_c/B/new.txt"), "free");
}

TEST(DriveMapTest, NoHomeMeansNoDriveC) {
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string saved_home = home ? home : "";
  const std::string saved_data = data ? data : "";
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  EXPECT_THROW(DriveMap::DefaultDriveC(), std::invalid_argument);
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DriveMap::DefaultDriveC(), std::filesystem::path("/srv/data/tarnwick/drive_c"));
  if (home) setenv("HOME", saved_home.c_str(), 1);
  data ? setenv("XDG_DATA_HOME", saved_data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

TEST_F(HostFsTest, TempFileNamesFollowTheWindowsForm) {
  std::string first = sandbox_.Files().MakeTempFileName("C:\\", "UNKNOWN");
  std::string second = sandbox_.Files().MakeTempFileName("C:");
  EXPECT_THAT(first, ::testing::MatchesRegex("C:\\\\UNK[0-9A-F]{1,4}\\.TMP"));
  EXPECT_THAT(second, ::testing::MatchesRegex("C:\\\\UNK[0-9A-F]{1,4}\\.TMP"));
  EXPECT_NE(first, second);
  EXPECT_TRUE(sandbox_.Files().IsFile(first));
  EXPECT_EQ(sandbox_.Files().MakeTempFileName("C:\\missing\\"), "");
}

TEST_F(HostFsTest, DriveInfoReportsMappedDrivesOnly) {
  auto c = sandbox_.Files().GetDriveInfo('c');
  EXPECT_TRUE(c.ready);
  EXPECT_FALSE(c.type.empty());
  auto q = sandbox_.Files().GetDriveInfo('Q');
  EXPECT_FALSE(q.ready);
  EXPECT_EQ(q.type, "");
  DriveMap map;
  map.Map('R', "/dev/shm");
  EXPECT_EQ(HostFiles(map).GetDriveInfo('R').type, "RAM Disk");
}

}  // namespace
}  // namespace tarnwick
