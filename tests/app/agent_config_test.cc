// agent.conf: its lines, and how its settings meet the command line.
#include "app/agent_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/commands.h"
#include "testing/sandbox.h"
#include "testing/scoped_variable.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(AgentConfigTest, ReadsSettingsAndRefusesOtherLinesByNumber) {
  // The input mixes a comment line, a blank line, a padded CRLF line, a key with a "--" prefix and
  // an empty value.
  const auto entries = app::ParseAgentConfig(
      "# the provider\n"
      "\n"
      "  url = https://reports.example/?a=b  \r\n"
      "allow-origin=https://one.example\n"
      "--allow-origin = https://two.example\n"
      "open =\n",
      "agent.conf");
  // The comment and blank lines yield no entries, which leaves four.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].key, "url");
  // Outer spaces and the \r are trimmed. The "=" inside the value survives because only the first
  // "=" splits the line.
  EXPECT_EQ(entries[0].value, "https://reports.example/?a=b");
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[2].key, "allow-origin");
  // The leading "--" is dropped from the key.
  EXPECT_EQ(entries[2].value, "https://two.example");
  // "open =" gives an empty value, not an error.
  EXPECT_EQ(entries[3].value, "");

  struct Case {
    const char* text;
    const char* message;
  };
  const Case bad[] = {
      {"port = 1\nopen\n", "agent.conf line 2: \"open\" is not a setting"},
      {"\n\n = 5\n", "agent.conf line 3: \"\" is not an option's name"},
      {"po rt = 5\n", "agent.conf line 1: \"po rt\" is not an option's name"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    try {
      app::ParseAgentConfig(c.text, "agent.conf");
      // Reaching this line means the bad text was accepted.
      ADD_FAILURE() << "taken";
    } catch (const app::AgentConfigError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

class AgentConfigCommandTest : public testing::SandboxTest {
 protected:
  // Parses `tarnwick ARGS… --config FILE` with FILE holding `text`; the exit code, if any.
  std::optional<int> Parse(app::CommandLine& line, std::vector<std::string> args,
                           const std::string& text) {
    // argv holds pointers into args, so args must outlive the Parse call. --config goes last,
    // after the command and its options.
    const auto file = sandbox_.Write("agent.conf", text);
    args.insert(args.begin(), "tarnwick");
    args.push_back("--config");
    args.push_back(file.string());
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());
    return line.Parse(static_cast<int>(argv.size()), argv.data());
  }
};

TEST_F(AgentConfigCommandTest, FillsWhatTheCommandLineLeavesUnset) {
  app::CommandLine line;
  ASSERT_EQ(Parse(line, {"run", "--port", "9000", "--allow-origin", "https://cli.example"},
                  "port = 8471\n"
                  "url = https://reports.example/\n"
                  "allow-origin = https://one.example\n"
                  "allow-origin = https://two.example\n"
                  "trust = https://reports.example/\n"
                  "trust = https://other.example/\n"
                  "open = true\n"),
            std::nullopt);
  const auto& run = line.RunOptions();
  // The command line's 9000 wins over the file's 8471. url, unset on the command line, comes from
  // the file.
  EXPECT_EQ(run.host.port, 9000);
  EXPECT_EQ(run.host.url, "https://reports.example/");
  // An allow-origin on the command line replaces both of the file's values rather than adding to
  // them.
  EXPECT_THAT(run.allow_origins, ElementsAre("https://cli.example"));
  // trust is set only in the file, and both of its repeated values are kept in order.
  EXPECT_THAT(line.Workstation().trust,
              ElementsAre("https://reports.example/", "https://other.example/"));
  EXPECT_TRUE(run.open);
}

TEST_F(AgentConfigCommandTest, RefusesBadSettingsWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"url = https://r.example/\nbogus = 1\n",
       "line 2: \"bogus\" is not an option of tarnwick run"},
      {"port = 80x\n", "line 1: --port: Value 80x not in range"},
      {"port = 1\nport = 2\n", "line 2: port is set a second time"},
      {"no-startup = true\n", "line 1: \"no-startup\" is not an option"},
      {"resources = /no/such/folder\n", "line 1: --resources: Directory does not exist"},
      {"locked = url\n", "line 1: only the workstation's own agent.conf"},
      {"notify = perhaps\n", "line 1: Could not convert: --notify"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app::CommandLine line;
    ::testing::internal::CaptureStderr();
    // Every bad setting makes Parse end with exit code 2, and stderr names its line.
    EXPECT_EQ(Parse(line, {"run"}, c.text), 2);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.message));
  }
}

TEST_F(AgentConfigCommandTest, TheWorkstationsFilesComeUnderTheUsersAndLockWhatTheyList) {
  // Two folders of the workstation's: the first is the more important.
  const std::string root = sandbox_.Root().string();
  // The relative entry comes first and has no file written for it. The xdg folder comes next and
  // outranks the base folder.
  testing::ScopedVariable dirs("XDG_CONFIG_DIRS",
                               "relative/xdg:" + root + "/xdg:" + root + "/base");
  sandbox_.Write("base/tarnwick/agent.conf",
                 "url = https://base.example/\nprint-to = /srv/base\nallow-origin = "
                 "https://base.example\n");
  sandbox_.Write("xdg/tarnwick/agent.conf",
                 "url = https://office.example/\nport = 8480\nnotify = false\n"
                 "allow-origin = https://office.example\nlocked = url, notify,\n");
  app::CommandLine line;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Parse(line, {"run"},
                  "port = 8490\nurl = https://mine.example/\nnotify = true\nurl = "
                  "https://again.example/\n"),
            std::nullopt);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("agent.conf line 2: url is locked by this workstation's " + root +
                              "/xdg/tarnwick/agent.conf"));
  EXPECT_THAT(said, HasSubstr("line 3: notify is locked"));
  EXPECT_EQ(said.find("line 4"), std::string::npos) << "said once for each key";
  const auto& run = line.RunOptions();
  // port is not locked, so the user's 8490 beats the xdg file's 8480.
  EXPECT_EQ(run.host.port, 8490);  // the user's
  EXPECT_EQ(run.host.url, "https://office.example/");
  EXPECT_FALSE(run.notify);
  // print-to is set only in the base file, so its value comes through.
  EXPECT_EQ(run.host.print_folder, "/srv/base");
  // allow-origin comes from the higher-ranked xdg file alone, not merged with the base file's.
  EXPECT_THAT(run.allow_origins, ElementsAre("https://office.example"));
}

TEST_F(AgentConfigCommandTest, AMissingNamedFileIsRefused) {
  app::CommandLine line;
  const char* argv[] = {"tarnwick", "doctor", "--config", "/no/such/agent.conf"};
  ::testing::internal::CaptureStderr();
  // A named file that cannot be read is an error ending in 2, even for doctor.
  EXPECT_EQ(line.Parse(4, argv), 2);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("cannot read the options file /no/such/agent.conf"));
}

}  // namespace
}  // namespace tarnwick
