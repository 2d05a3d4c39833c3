// What `tarnwick run` and `tarnwick demo` tell the person as they start: run, that no
// provider address is set and how to give one; the demo, where on this computer the files it
// names are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>

#include "app/demo/demo_command.h"
#include "app/web/run_command.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class StartLinesTest : public testing::SandboxTest {
 protected:
  // Stops the agent as soon as it listens, as Ctrl+C would: the signal goes to the thread
  // that waits for it (the one that started the agent), which has it blocked until then.
  static void StopOnceStarted(web::RunCommandOptions& run) {
    run.host.port = 0;
    run.no_startup = true;
    run.on_started = [](const web::WebHost&) { pthread_kill(pthread_self(), SIGTERM); };
  }
};

TEST_F(StartLinesTest, RunSaysWhenNoProviderAddressIsSet) {
  for (const char* url : {"", "https://reports.provider.example/"}) {
    SCOPED_TRACE(*url ? url : "no address");
    web::RunCommandOptions run;
    run.host.url = url;
    StopOnceStarted(run);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(web::RunAgent(std::move(run)), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    if (*url) {
      EXPECT_THAT(said, Not(HasSubstr("no provider address")));
    } else {
      EXPECT_THAT(said, HasSubstr("no provider address is set"));
      EXPECT_THAT(said, HasSubstr("Give it with --url"));
    }
  }
}

TEST_F(StartLinesTest, TheDemoNamesTheHostFoldersOfItsFiles) {
  demo::DemoOptions options;
  options.sandbox_port = 0;
  options.run.host.drives = sandbox_.Files().Drives();
  options.run.host.print_folder = sandbox_.Root() / "printed";
  StopOnceStarted(options.run);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(demo::RunDemo(std::move(options)), 0);
  const std::string said = ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  const std::filesystem::path los = sandbox_.DriveC() / "X12LOS";
  for (const std::string& shown :
       {"C:\\X12LOS\\sample-order.txt (" + (los / "sample-order.txt").string() + ")",
        "C:\\X12LOS\\scan (" + (los / "scan").string() + ")",
        "C:\\X12LOS\\import (" + (los / "import").string() + ")",
        "C:\\POINT\\import.log (" + (sandbox_.DriveC() / "POINT" / "import.log").string() + ")"}) {
    EXPECT_THAT(said, HasSubstr(shown));
  }
}

}  // namespace
}  // namespace tarnwick
