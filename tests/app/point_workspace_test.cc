// The demo's Point installation is one the control recognises.
#include "app/demo/point_workspace.h"

#include <gtest/gtest.h>

#include "los/point_environment.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class PointWorkspaceTest : public testing::SandboxTest {};

TEST_F(PointWorkspaceTest, ControlFindsTheDemoPoint) {
  demo::LayOutPointWorkspace();
  PointEnvironment point = DiscoverPointEnvironment();
  EXPECT_TRUE(point.PointInstalled);
  EXPECT_TRUE(point.PointIs43);
  EXPECT_EQ(point.PointImportExe, "C:\\POINT\\import.exe");
  EXPECT_EQ(point.PointCreditDir, "C:\\POINT\\INTRFACE\\CREDIT\\");
  EXPECT_EQ(point.PointBorrowerDir, "C:\\POINT\\DATA\\BORROWER\\");
  // Laying it out twice replaces the files without harm.
  demo::LayOutPointWorkspace();
  EXPECT_TRUE(DiscoverPointEnvironment().PointInstalled);
}

}  // namespace
}  // namespace tarnwick
