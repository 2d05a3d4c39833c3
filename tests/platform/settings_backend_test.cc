// The SQLite settings backend on a real file: names, order, deletes, transactions and the
// failures of the file itself.
#include "platform/settings_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "settings/settings_fixture.h"
#include "support/control_error.h"
#include "testing/control_errors.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SettingsBackendTest : public ::testing::Test {
 protected:
  std::string Get(std::string_view section, std::string_view key) {
    return backend_->Get(kProgramBranch, section, key, "<none>");
  }
  void Save(std::string_view section, std::string_view key, std::string_view value) {
    backend_->Save(kProgramBranch, section, key, value);
  }
  std::vector<SettingValue> GetAll(std::string_view section) {
    return backend_->GetAll(kProgramBranch, section);
  }
  std::vector<std::string> Sections() { return backend_->ListSections(kProgramBranch); }

  testing::Sandbox sandbox_;
  // Members start in the order they are declared, so sandbox_ exists before its settings path is
  // used here; the file at that path need not exist yet.
  std::unique_ptr<SettingsBackend> backend_ = OpenSettingsBackend(sandbox_.SettingsFile());
};

// Reads and listings on a missing file give defaults and empty lists. Deleting a section there
// raises the invalid procedure call error, and none of these calls makes the file.
TEST_F(SettingsBackendTest, MissingFileReadsAsDefaultsAndIsNotCreated) {
  EXPECT_EQ(Get("AutoPrint", "120jsmith"), "<none>");
  EXPECT_TRUE(GetAll("AutoPrint").empty());
  EXPECT_TRUE(Sections().empty());
  testing::ExpectControlError(kErrInvalidProcedureCall,
                              [&] { backend_->DeleteSection(kProgramBranch, "AutoPrint"); });
  EXPECT_FALSE(std::filesystem::exists(sandbox_.SettingsFile()));
}

// The path lies under two folders that do not exist yet; the first save makes them, with 0700 on
// the innermost folder and 0600 on the file.
TEST_F(SettingsBackendTest, FirstSaveCreatesPrivateFileThatKeepsValues) {
  std::filesystem::path file = sandbox_.Root() / "config" / "tarnwick" / "settings.db";
  OpenSettingsBackend(file)->Save(kProgramBranch, "AutoPrint", "120jsmith", "True");

  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_EQ(OpenSettingsBackend(file)->Get(kProgramBranch, "AutoPrint", "120jsmith", ""), "True");
  SideConnection side(file);
  EXPECT_THAT(side.Column("PRAGMA journal_mode"), ElementsAre("wal"));
  EXPECT_THAT(side.Column("PRAGMA user_version"), ElementsAre("1"));
}

// The size of the -wal file measures what was written: saving the stored value again leaves it as
// it was, while a different value makes it grow.
TEST_F(SettingsBackendTest, AValueSavedAgainAsItIsWritesNothing) {
  Save("AutoPrint", "120jsmith", "True");
  auto written = [&] {
    return std::filesystem::file_size(sandbox_.SettingsFile().string() + "-wal");
  };
  const auto before = written();
  Save("AutoPrint", "120jsmith", "True");
  EXPECT_EQ(written(), before);
  Save("AutoPrint", "120jsmith", "False");
  EXPECT_GT(written(), before);
  EXPECT_EQ(Get("AutoPrint", "120jsmith"), "False");
}

// The second save matches the first's section and key ignoring case, so it replaces the value
// while both names keep the first spelling.
TEST_F(SettingsBackendTest, NamesMatchWithoutRegardToCaseAndKeepFirstSpelling) {
  Save("AutoPrint", "120JSmith", "True");
  Save("AUTOPRINT", "120jsmith", "False");

  EXPECT_EQ(Get("autoprint", "120JSMITH"), "False");
  EXPECT_THAT(GetAll("autoPrint"), ElementsAre(SettingValue{"120JSmith", "False"}));
  EXPECT_THAT(Sections(), ElementsAre("AutoPrint"));
}

TEST_F(SettingsBackendTest, SectionsListByNameAndValuesByFirstWrite) {
  for (const char* section : {"beta", "A_B", "Alpha", "gamma", "AB"}) Save(section, "k", "v");
  // Upper-case comparison, as the registry lists keys: "_" sorts after the letters.
  EXPECT_THAT(Sections(), ElementsAre("AB", "Alpha", "A_B", "beta", "gamma"));

  // The rewrite as ZETA also keeps the first spelling zeta in the listing.
  Save("S", "zeta", "1");
  Save("S", "alpha", "2");
  Save("S", "mu", "3");
  Save("S", "ZETA", "4");  // rewriting keeps the value's place
  backend_->DeleteKey(kProgramBranch, "S", "alpha");
  Save("S", "alpha", "5");  // written anew after a delete: last
  EXPECT_THAT(GetAll("S"), ElementsAre(SettingValue{"zeta", "4"}, SettingValue{"mu", "3"},
                                       SettingValue{"alpha", "5"}));
}

// Every case must raise error five with the standard description, and the value saved first must
// survive all of them, the refused saves with empty names included.
TEST_F(SettingsBackendTest, DeletingWhatIsMissingRaisesErrorFive) {
  Save("S", "k", "v");
  struct Case {
    const char* what;
    std::function<void()> action;
  } cases[] = {
      {"missing section", [&] { backend_->DeleteSection(kProgramBranch, "T"); }},
      {"key of a missing section", [&] { backend_->DeleteKey(kProgramBranch, "T", "k"); }},
      {"missing key", [&] { backend_->DeleteKey(kProgramBranch, "S", "other"); }},
      {"empty section name", [&] { backend_->Save(kProgramBranch, "", "k", "v"); }},
      {"empty key name", [&] { backend_->Save(kProgramBranch, "S", "", "v"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlError error = testing::ExpectControlError(kErrInvalidProcedureCall, c.action);
    EXPECT_EQ(error.Description(), "Invalid procedure call or argument");
  }
  EXPECT_EQ(Get("S", "k"), "v");
}

// The key is deleted under another case. Its section then holds no value yet stays listed until
// DeleteSection removes it, after which a second delete fails.
TEST_F(SettingsBackendTest, SectionOutlivesItsLastValueUntilDeleted) {
  Save("S", "k", "v");
  backend_->DeleteKey(kProgramBranch, "S", "K");
  EXPECT_TRUE(GetAll("S").empty());
  EXPECT_THAT(Sections(), ElementsAre("S"));

  backend_->DeleteSection(kProgramBranch, "s");
  EXPECT_TRUE(Sections().empty());
  testing::ExpectControlError(kErrInvalidProcedureCall,
                              [&] { backend_->DeleteSection(kProgramBranch, "S"); });
}

// Each branch keeps its own copy of a section name: a value saved in one cannot be read from the
// other, and deleting the section from the program branch leaves the page-setup one.
TEST_F(SettingsBackendTest, BranchesKeepTheirSectionsApart) {
  backend_->Save(kPageSetupBranch, "PageSetup", "printer", "Office");
  Save("PageSetup", "other", "x");
  EXPECT_EQ(backend_->Get(kPageSetupBranch, "PageSetup", "printer", ""), "Office");
  EXPECT_EQ(Get("PageSetup", "printer"), "<none>");
  backend_->DeleteSection(kProgramBranch, "PageSetup");
  EXPECT_THAT(backend_->ListSections(kPageSetupBranch), ElementsAre("PageSetup"));
}

// A transaction that leaves scope without Commit undoes every save and delete made through the
// backend meanwhile, the deleted section included.
TEST_F(SettingsBackendTest, TransactionLandsWholeOnCommitAndNotAtAllOtherwise) {
  Save("S", "a", "old");
  {
    SettingsTransaction transaction(*backend_);
    Save("S", "a", "new");
    Save("T", "b", "new");
    backend_->DeleteSection(kProgramBranch, "S");
  }  // no commit: everything rolls back
  EXPECT_EQ(Get("S", "a"), "old");
  EXPECT_THAT(Sections(), ElementsAre("S"));

  {
    // Nested scopes roll back only to where they began, and no change is seen by another
    // connection before the outermost commit.
    SettingsTransaction outer(*backend_);
    Save("S", "a", "outer");
    {
      SettingsTransaction inner(*backend_);
      Save("S", "a", "inner");
    }  // only the inner scope rolls back
    EXPECT_EQ(Get("S", "a"), "outer");
    // Another program sees nothing before the outermost commit.
    SideConnection side(sandbox_.SettingsFile());
    // The side connection reads the setting table directly and still sees the value from before
    // both transactions.
    EXPECT_THAT(side.Column("SELECT value FROM setting WHERE name = 'a'"), ElementsAre("old"));
    outer.Commit();
  }
  EXPECT_EQ(OpenSettingsBackend(sandbox_.SettingsFile())->Get(kProgramBranch, "S", "a", ""),
            "outer");
}

// This backend is opened with a zero wait, so it gives up at once while another connection holds
// the write lock. The save fails as permission denied, naming the file and the lock, while reads
// still give the committed value, and the same save succeeds once the other side commits.
TEST_F(SettingsBackendTest, LockedFileGivesClearErrorOnWriteAndStillReads) {
  Save("S", "k", "old");
  auto waiting_backend = OpenSettingsBackend(sandbox_.SettingsFile(), std::chrono::milliseconds(0));
  SideConnection side(sandbox_.SettingsFile());
  // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until COMMIT; in WAL mode
  // readers still see the last committed data.
  side.Exec("BEGIN IMMEDIATE; UPDATE setting SET value = 'side' WHERE name = 'k'");

  ControlError error = testing::ExpectControlError(
      kErrPermissionDenied, [&] { waiting_backend->Save(kProgramBranch, "S", "k", "mine"); });
  EXPECT_THAT(error.Description(), HasSubstr(sandbox_.SettingsFile().string()));
  EXPECT_THAT(error.Description(), HasSubstr("locked"));
  EXPECT_EQ(waiting_backend->Get(kProgramBranch, "S", "k", ""), "old");

  side.Exec("COMMIT");
  waiting_backend->Save(kProgramBranch, "S", "k", "mine");
  EXPECT_EQ(waiting_backend->Get(kProgramBranch, "S", "k", ""), "mine");
}

// A text file at the settings path is no SQLite database. Both a read and a save raise invalid
// file format, naming the file and asking to move it aside, and its bytes stay as written.
TEST_F(SettingsBackendTest, FileThatIsNoDatabaseGivesClearErrorAndStaysUntouched) {
  const std::string content = "[Settings]\nAutoPrint=True\n";
  std::ofstream(sandbox_.SettingsFile()) << content;

  for (auto action : std::initializer_list<std::function<void()>>{
           [&] { Get("AutoPrint", "k"); }, [&] { Save("AutoPrint", "k", "False"); }}) {
    ControlError error = testing::ExpectControlError(kErrInvalidFileFormat, action);
    EXPECT_THAT(error.Description(), HasSubstr(sandbox_.SettingsFile().string()));
    EXPECT_THAT(error.Description(), HasSubstr("Move it aside"));
  }
  std::ifstream in(sandbox_.SettingsFile());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
}

TEST_F(SettingsBackendTest, FileOfANewerSchemaIsRefused) {
  Save("S", "k", "v");
  // Setting user_version above the schema this backend knows makes a freshly opened backend refuse
  // even a read.
  SideConnection(sandbox_.SettingsFile()).Exec("PRAGMA user_version = 99");
  ControlError error = testing::ExpectControlError(kErrInvalidFileFormat, [&] {
    OpenSettingsBackend(sandbox_.SettingsFile())->Get(kProgramBranch, "S", "k", "");
  });
  EXPECT_THAT(error.Description(), HasSubstr("newer version"));
}

TEST_F(SettingsBackendTest, UnwritablePlaceGivesClearErrorOnSave) {
  // A file where the folder should be stops even a privileged user.
  std::ofstream(sandbox_.Root() / "config") << "";
  std::filesystem::path file = sandbox_.Root() / "config" / "tarnwick" / "settings.db";
  auto backend = OpenSettingsBackend(file);

  // No file can exist under that path, so reads give the default. Only the save fails, with a path
  // access error that names the file and the --settings option.
  EXPECT_EQ(backend->Get(kProgramBranch, "S", "k", "default"), "default");
  ControlError error = testing::ExpectControlError(
      kErrPathFileAccess, [&] { backend->Save(kProgramBranch, "S", "k", "v"); });
  EXPECT_THAT(error.Description(), HasSubstr(file.string()));
  EXPECT_THAT(error.Description(), HasSubstr("--settings"));
}

// The folder grants read and search but not write, so no database can be made in it. A user to
// whom access still grants write, such as root, skips the test.
TEST_F(SettingsBackendTest, ReadOnlyFolderGivesPermissionDenied) {
  std::filesystem::path folder = sandbox_.Root() / "locked";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access(folder.c_str(), W_OK) == 0) GTEST_SKIP() << "this user can write anywhere";

  ControlError error = testing::ExpectControlError(kErrPermissionDenied, [&] {
    OpenSettingsBackend(folder / "settings.db")->Save(kProgramBranch, "S", "k", "v");
  });
  EXPECT_THAT(error.Description(), HasSubstr((folder / "settings.db").string()));
}

// An explicit path wins, then a non-empty TARNWICK_SETTINGS, then an absolute XDG_CONFIG_HOME,
// then the .config folder under HOME. An empty TARNWICK_SETTINGS or a relative XDG_CONFIG_HOME is
// passed over.
TEST(SettingsPathTest, ExplicitPathThenVariableThenConfigFolder) {
  struct Case {
    const char* explicit_path;
    std::map<std::string, std::string> environment;
    const char* expected;
  } cases[] = {
      {"/srv/s.db", {{"TARNWICK_SETTINGS", "/e.db"}, {"HOME", "/h"}}, "/srv/s.db"},
      {"", {{"TARNWICK_SETTINGS", "/e.db"}, {"XDG_CONFIG_HOME", "/x"}}, "/e.db"},
      {"", {{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/x/tarnwick/settings.db"},
      {"", {{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}, "/h/.config/tarnwick/settings.db"},
      {"", {{"TARNWICK_SETTINGS", ""}, {"HOME", "/h"}}, "/h/.config/tarnwick/settings.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.environment));
    // Answers as getenv would from the case's map, giving nullptr for a name the map lacks.
    auto lookup = [&](const char* name) -> const char* {
      auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(ResolveSettingsPath(c.explicit_path, lookup), c.expected);
  }
  // No home: no shared fallback folder, a refusal that says what to set.
  for (const char* xdg : {static_cast<const char*>(nullptr), "relative"}) {
    auto lookup = [&](const char* name) -> const char* {
      return std::string_view(name) == "XDG_CONFIG_HOME" ? xdg : nullptr;
    };
    try {
      ResolveSettingsPath("", lookup);
      ADD_FAILURE() << "a settings path without HOME";
    } catch (const std::invalid_argument& error) {
      EXPECT_THAT(error.what(), HasSubstr("set HOME"));
    }
  }
}

}  // namespace
}  // namespace tarnwick
