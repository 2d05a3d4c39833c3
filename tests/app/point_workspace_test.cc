// The demo's Point installation is one the control recognises.
#include "app/demo/point_workspace.h"

#include <gtest/gtest.h>

#include "app/demo/demo_reports.h"
#include "los/point_environment.h"
#include "los/point_export.h"
#include "platform/host_fs.h"
#include "testing/sandbox.h"

namespace tarnwick {
namespace {

class PointWorkspaceTest : public testing::SandboxTest {};

TEST_F(PointWorkspaceTest, ControlFindsTheDemoPoint) {
  demo::LayOutPointWorkspace(sandbox_.Files());
  PointEnvironment point = DiscoverPointEnvironment(sandbox_.Files());
  EXPECT_TRUE(point.PointInstalled);
  EXPECT_TRUE(point.PointIs43);
  EXPECT_EQ(point.PointImportExe, "C:\\POINT\\import.exe");
  EXPECT_EQ(point.PointCreditDir, "C:\\POINT\\INTRFACE\\CREDIT\\");
  EXPECT_EQ(point.PointBorrowerDir, "C:\\POINT\\DATA\\BORROWER\\");
  // Laying it out twice replaces the files without harm.
  demo::LayOutPointWorkspace(sandbox_.Files());
  EXPECT_TRUE(DiscoverPointEnvironment(sandbox_.Files()).PointInstalled);
}

// The demo's sample order is one its Point would export: the order panel reads it and its
// report comes back to a borrower file that is there.
TEST_F(PointWorkspaceTest, TheSampleOrderReadsAsAPointOrderOfTheDemoPoint) {
  demo::LayOutPointWorkspace(sandbox_.Files());
  const std::string borrower_file =
      demo::PlaceSampleOrder(sandbox_.Files(), {"DEMO", "1001", "officer", "", ""});
  EXPECT_TRUE(sandbox_.Files().IsFile(borrower_file));
  const std::string export_file = "C:\\Program Files\\Tarnwick\\DEMO\\TELMARO.EXP";
  std::optional<std::string> text = sandbox_.Files().ReadFile(export_file);
  ASSERT_TRUE(text);
  auto read =
      ReadPointExport(*text, export_file, DiscoverPointEnvironment(sandbox_.Files()).PointIs43);
  ASSERT_TRUE(std::holds_alternative<PointOrder>(read))
      << std::get<PointExportProblem>(read).message;
  const PointOrder& order = std::get<PointOrder>(read);
  EXPECT_EQ(order.key, borrower_file);
  EXPECT_EQ(order.description, "File: Pat Sample DEMO-1");
  EXPECT_FALSE(order.last_names_differ);
}

}  // namespace
}  // namespace tarnwick
