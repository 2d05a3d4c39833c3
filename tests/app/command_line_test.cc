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
// changes nothing and fails the command.
TEST_F(CommandLineTest, SettingsTravelThroughARegistryFile) {
  const std::string first = (sandbox_.Root() / "first.db").string();
  const std::string second = (sandbox_.Root() / "second.db").string();
  const std::string file = (sandbox_.Root() / "carried.reg").string();
  SettingsStore(OpenSettingsBackend(first)).SaveSetting("AutoPrint", "120jsmith", "True");
  auto run = [](std::vector<const char*> argv) {
    return app::RunCommandLine(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
  };
  EXPECT_EQ(run({"tarnwick", "--settings", first.c_str(), "settings", "export", file.c_str()}), 0);
  EXPECT_EQ(run({"tarnwick", "settings", "import", file.c_str(), "--settings", second.c_str()}), 0);
  SettingsStore target(OpenSettingsBackend(second));
  EXPECT_EQ(target.GetSetting("AutoPrint", "120jsmith"), "True");

  sandbox_.Write("carried.reg", "REGEDIT4\r\n");
  target.SaveSetting("AutoPrint", "120jsmith", "False");
  EXPECT_EQ(run({"tarnwick", "--settings", second.c_str(), "settings", "import", file.c_str()}), 1);
  EXPECT_EQ(target.GetSetting("AutoPrint", "120jsmith"), "False");
}

}  // namespace
}  // namespace tarnwick
