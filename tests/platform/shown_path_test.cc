// Windows paths shown with the host folder they stand for.
#include "platform/shown_path.h"

#include <gtest/gtest.h>

#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class ShownPathTest : public testing::SandboxTest {};

TEST_F(ShownPathTest, AWindowsPathGetsItsHostPathBesideIt) {
  sandbox_.Write("drive_c/POINT/import.log", "x");
  // The expected texts name the sandbox's host folder for drive C, so each case reads as the
  // Windows path followed by its host path in parentheses.
  const std::string c = sandbox_.DriveC().string();
  struct Case {
    const char* path;
    std::string shown;
  } cases[] = {
      {"C:\\Tarnwick.reg", "C:\\Tarnwick.reg (" + c + "/Tarnwick.reg)"},
      {"C:\\point\\IMPORT.LOG", "C:\\point\\IMPORT.LOG (" + c + "/POINT/import.log)"},
      {"/srv/printed", "/srv/printed"},
      {"Q:\\nowhere", "Q:\\nowhere"},
  };
  // The second case is typed in other letter case than the names on disk and is shown with the
  // on-disk names, while a non-Windows path and an unmapped drive letter come back unchanged.
  for (const Case& each : cases) {
    SCOPED_TRACE(each.path);
    EXPECT_EQ(WithHostPath(sandbox_.Files(), each.path), each.shown);
  }
}

}  // namespace
}  // namespace tarnwick
