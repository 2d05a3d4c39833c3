// The command line: shared options after the command, and the demo's own workstation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/commands.h"
#include "platform/drive_map.h"
#include "platform/settings_backend.h"
#include "server/trusted_servers.h"
#include "settings/settings_store.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
class CommandLineTest : public testing::SandboxTest {};

TEST_F(CommandLineTest, SharedOptionsMayFollowTheCommand) {
  app::CommandLine line;
  const char* argv[] = {"tarnwick", "run", "--trust", "https://reports.example/", "--port", "0"};
  ASSERT_EQ(line.Parse(6, argv), std::nullopt);
  EXPECT_TRUE(line.IsRun());
  EXPECT_THAT(line.Workstation().trust, ElementsAre("https://reports.example/"));
  line.Prepare();
  SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
  EXPECT_TRUE(IsTrustedServer(store, "https://reports.example/"));
}

// The demo's settings and drive C: are its own, whatever the person's are.
TEST_F(CommandLineTest, DemoKeepsItsOwnWorkstation) {
  const std::filesystem::path demo = sandbox_.Root() / "demo";
  const std::string demo_arg = demo.string();
  const char* argv[] = {"tarnwick",     "--drives", "C=/srv/real", "--settings",
                        "/srv/real.db", "demo",     "--demo-dir",  demo_arg.c_str()};
  app::CommandLine line;
  ASSERT_EQ(line.Parse(8, argv), std::nullopt);
  line.Prepare();
  EXPECT_EQ(line.Drives().FolderOf('C'), demo / "drive_c");
  EXPECT_THAT(line.Drives().Letters(), ElementsAre('C'));
  EXPECT_EQ(ResolveSettingsPath(""), demo / "settings.db");
  EXPECT_TRUE(std::filesystem::is_directory(demo / "drive_c"));
}

// `settings export` on one workstation, `settings import` on another; a refused file
// changes nothing and fails the command. The export names the database it read, so that the
// person can tell which workstation's settings the file holds.
TEST_F(CommandLineTest, SettingsTravelThroughARegistryFile) {
  const std::string first = (sandbox_.Root() / "first.db").string();
  const std::string second = (sandbox_.Root() / "second.db").string();
  const std::string file = (sandbox_.Root() / "carried.reg").string();
  auto run = [](std::vector<const char*> argv) {
    return app::RunCommandLine(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
  };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({"tarnwick", "--settings", first.c_str(), "settings", "export", file.c_str()}), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("(read " + first + ")"));
  SettingsStore(OpenSettingsBackend(first)).SaveSetting("AutoPrint", "120jsmith", "True");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run({"tarnwick", "--settings", first.c_str(), "settings", "export", file.c_str()}), 0);
  EXPECT_THAT(
      ::testing::internal::GetCapturedStdout(),
      ::testing::HasSubstr("Settings saved: " + file + " (1 value read from " + first + ")"));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run({"tarnwick", "settings", "import", file.c_str(), "--settings", second.c_str()}), 0);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              ::testing::HasSubstr("Imported 1 value from " + file));
  SettingsStore target(OpenSettingsBackend(second));
  EXPECT_EQ(target.GetSetting("AutoPrint", "120jsmith"), "True");

  sandbox_.Write("carried.reg", "REGEDIT4\r\n");
  target.SaveSetting("AutoPrint", "120jsmith", "False");
  EXPECT_EQ(run({"tarnwick", "--settings", second.c_str(), "settings", "import", file.c_str()}), 1);
  EXPECT_EQ(target.GetSetting("AutoPrint", "120jsmith"), "False");
}

// A refused command line ends with 2 and names the option or command meant; help shows the
// defaults and, for the doctor, only the options it looks at.
TEST_F(CommandLineTest, RefusalsEndWithTwoAndHelpShowsWhatEachCommandTakes) {
  auto run = [](std::vector<const char*> argv) {
    return app::RunCommandLine(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
  };
  struct Case {
    std::vector<const char*> argv;
    const char* said;
  } refused[] = {
      {{"tarnwick", "run", "--prot", "9000"}, "--prot is not known; did you mean --port?"},
      {{"tarnwick", "rn"}, "rn is not known; did you mean run?"},
      {{"tarnwick", "doctor", "--print-too=/tmp"}, "did you mean --print-to?"},
      {{"tarnwick", "run", "--port", "seventy"}, "--port"},
      {{"tarnwick", "run", "--port", "70000"}, "--port"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.argv[2 % c.argv.size()]);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.argv), 2);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr(c.said));
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run({"tarnwick", "run", "--help"}), 0);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), ::testing::HasSubstr("8470"));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run({"tarnwick", "doctor", "--help"}), 0);
  const std::string doctor_help = ::testing::internal::GetCapturedStdout();
  for (const char* shown : {"--port", "--url", "--print-to"}) {
    EXPECT_THAT(doctor_help, ::testing::HasSubstr(shown));
  }
  for (const char* left_out : {"--open", "--allow-origin", "--subscriber"}) {
    EXPECT_THAT(doctor_help, ::testing::Not(::testing::HasSubstr(left_out)));
  }
}

// The doctor reads agent.conf as run does: run's settings that it does not look at are
// passed over, not refused.
TEST_F(CommandLineTest, TheDoctorTakesRunsSettingsFile) {
  sandbox_.Write("agent.conf",
                 "port = 8471\nallow-origin = https://reports.example\nprint-to = /tmp\n");
  const std::string conf = (sandbox_.Root() / "agent.conf").string();
  app::CommandLine line;
  const char* argv[] = {"tarnwick", "doctor", "--config", conf.c_str()};
  EXPECT_EQ(line.Parse(4, argv), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
