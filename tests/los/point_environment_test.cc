// Finding Point through winpoint.ini.
#include "los/point_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "los/point_fixture.h"
#include "settings/setting_text.h"

namespace tarnwick {
namespace {

using testing::PointInstallation;
using testing::PointInstallOptions;

// Fixture for tests that need one sandbox for the whole test. The other tests build a fresh
// sandbox per case.
class PointEnvironmentTest : public testing::SandboxTest {};

// LeadingNumber reads an optional sign, digits and at most one dot, and stops at the first
// character that breaks the number. "5.3.1" stops at the second dot, giving 5.3. Text that starts
// with no number, such as "c5.3", "" or a lone "-", gives 0.
TEST(LeadingNumberTest, ReadsAsFarAsADecimalNumberGoes) {
  const std::pair<const char*, double> cases[] = {
      {"5.3c", 5.3},   {"  4.30", 4.3}, {"5.3.1", 5.3}, {"10", 10}, {"5.", 5},   {".5", 0.5},
      {"-1.5x", -1.5}, {"+2", 2},       {"abc", 0},     {"", 0},    {"c5.3", 0}, {"-", 0},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    // The comparison is exact: each expected value must be the double produced from the same
    // decimal text.
    EXPECT_EQ(LeadingNumber(text), value);
  }
}

// Two version thresholds are checked here. Versions from 4.3 on count as 4.3-style, so "4.2" does
// not. From 5.3 on, including "5.3c" and "6", INTRFACE is under C:\POINT instead of
// C:\POINT\TEMPLATES.
TEST(PointDiscoveryTest, VersionChoosesInterfaceFoldersAndInterface) {
  struct Case {
    const char* version;
    const char* base;
    bool is43;
  };
  const Case cases[] = {
      {"4.2", "C:\\POINT\\TEMPLATES", false},
      {"4.3", "C:\\POINT\\TEMPLATES", true},
      {"5.2", "C:\\POINT\\TEMPLATES", true},
      {"5.3", "C:\\POINT", true},
      {"5.3c", "C:\\POINT", true},
      {"6", "C:\\POINT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // A fresh sandbox per case keeps one version's folders from satisfying another case's checks.
    testing::Sandbox sandbox;
    PointInstallation install(sandbox, {.version = c.version});
    PointEnvironment point = DiscoverPointEnvironment(sandbox.Files());
    EXPECT_TRUE(point.PointInstalled);
    EXPECT_EQ(point.PointIs43, c.is43);
    EXPECT_EQ(point.PointImportExe, "C:\\POINT\\import.exe");
    EXPECT_EQ(point.PointCreditDir, std::string(c.base) + "\\INTRFACE\\CREDIT\\");
    EXPECT_EQ(point.PointServiceDir, std::string(c.base) + "\\INTRFACE\\intsrvce\\");
    EXPECT_EQ(point.PointBorrowerDir, "C:\\POINT\\DATA\\BORROWER\\");
    // Discovery must agree with the folder the fixture actually laid out.
    EXPECT_EQ(point.PointCreditDir, install.CreditDir());
  }
}

// Each case removes one required file and leaves everything else in place, so each file on its own
// is required for PointInstalled.
TEST(PointDiscoveryTest, PointIsNotInstalledWithoutItsFiles) {
  struct Case {
    const char* name;
    PointInstallOptions options;
  };
  const Case cases[] = {
      {"no winpoint.ini", {.winpoint_ini = false}},
      {"no WINPOINT.EXE", {.winpoint_exe = false}},
      {"empty credit folder", {.vendor_files = false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Sandbox sandbox;
    PointInstallation install(sandbox, c.options);
    EXPECT_FALSE(DiscoverPointEnvironment(sandbox.Files()).PointInstalled);
  }
}

TEST_F(PointEnvironmentTest, CreditFolderWithOnlyAFolderCountsAsEmpty) {
  // The paths found stay set for the dialogs that name them.
  PointInstallation install(sandbox_, {.version = "4.3", .vendor_files = false});
  // A subfolder in the credit folder is not a vendor file, so the folder still counts as empty.
  std::filesystem::create_directories(install.Host(install.CreditDir()) / "sub");
  PointEnvironment point = DiscoverPointEnvironment(sandbox_.Files());
  EXPECT_FALSE(point.PointInstalled);
  EXPECT_TRUE(point.PointIs43);
  EXPECT_EQ(point.PointCreditDir, install.CreditDir());
}

TEST_F(PointEnvironmentTest, ImportStandInRecordsItsCommandLines) {
  PointInstallation install(sandbox_);
  std::string exe = install.Host("C:\\POINT\\import.exe").string();
  // The command goes through the shell. Single quotes keep the backslashes and are stripped before
  // import.exe sees its arguments, which is why the recorded line has no quotes.
  ASSERT_EQ(std::system((exe + " 'C:\\X\\R.txt' 'C:\\P\\KAVRO.IMP' /L /E").c_str()), 0);
  ASSERT_EQ(std::system((exe + " second").c_str()), 0);
  EXPECT_EQ(install.ImportCalls(),
            (std::vector<std::string>{"C:\\X\\R.txt C:\\P\\KAVRO.IMP /L /E", "second"}));
}

}  // namespace
}  // namespace tarnwick
