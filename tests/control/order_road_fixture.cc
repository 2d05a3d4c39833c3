// The order road fixture.
#include "control/order_road_fixture.h"

#include <filesystem>

#include "platform/host_fs.h"
#include "server/trusted_servers.h"
#include "testing/main_form_access.h"

namespace tarnwick::testing {

// The borrower file is always SMITH.BRW, whatever last name is given, so every record carries the
// same order key. Fields 0–3 are the file, "John", the last name and "1001". Fields 4–54 are
// filled as "f4".."f54", and field 55 is the co-borrower's last name. With the default
// co_last_name, the record ends in a tab and an empty field.
std::string PointRecord(const std::string& last_name, const std::string& co_last_name) {
  std::string record = "C:\\POINT\\BORROWER\\SMITH.BRW\tJohn\t" + last_name + "\t1001";
  for (int i = 4; i < 55; ++i) record += "\tf" + std::to_string(i);
  return record + "\t" + co_last_name;
}

OrderRoadTest::OrderRoadTest() {
  server_.Start();
}

// The control is destroyed before the server stops, so it is gone before the server it was talking
// to shuts down.
OrderRoadTest::~OrderRoadTest() {
  control_.reset();
  server_.Stop();
}

MainForm& OrderRoadTest::LoggedIn() {
  SessionIdentity officer{"DEMO", "1001", "officer", "Pass1234", server_.BaseUrl()};
  // The officer's password is stored before the control reads the page's properties, which is what
  // lets the login need no dialog.
  RememberPassword(Store(), officer);
  MainForm& control = MakeControl(true);
  // Counts mailbox checks for the tests that check poll timing.
  control.OnMailboxCheck([this](MainForm&) { ++mailbox_checks_; });
  control.UserControl_ReadProperties(OfficerPage());
  EXPECT_TRUE(testing::StateOf(control).Scan.Ready());
  EXPECT_EQ(testing::StateOf(control).session.Settings.LOS, "point36");
  return control;
}

PropertyBag OrderRoadTest::OfficerPage() const {
  PropertyBag page;
  page.Write("ProviderID", "DEMO");
  page.Write("SubscriberID", "1001");
  page.Write("UserID", "officer");
  page.Write("URL", server_.BaseUrl());
  return page;
}

void OrderRoadTest::ExpectSetupLoginThenCancel() {
  // Queues two modal handlers: the Login dialog's four txtLogin fields filled and OK clicked, then
  // the Options dialog closed with Cancel.
  host_.ExpectModal("Login", host_.TypeAndClick({{"txtLogin", 0, "DEMO"},
                                                 {"txtLogin", 1, "1001"},
                                                 {"txtLogin", 2, "officer"},
                                                 {"txtLogin", 3, "Pass1234"}},
                                                "OKButton"));
  host_.ExpectModal("Options", [this](Form& options) {
    host_.Perform(options, UserEvent::Click("CancelButton"));
  });
}

void OrderRoadTest::DropExport(const std::string& record) {
  auto host =
      sandbox_.Files().ToHost(testing::StateOf(*control_).Los.link.ExportFolder + "TELMARO.EXP");
  // On failure the ASSERT returns from DropExport before anything is written.
  ASSERT_TRUE(host);
  sandbox_.Files().WriteFile(host->string(), record + "\r\n");
  // The file time is set a second before the wall clock's now, which, as the header says, lets the
  // next tick read the file.
  std::filesystem::last_write_time(
      *host, std::chrono::file_clock::from_sys(wall_clock_.Now() - std::chrono::seconds(1)));
}

bool OrderRoadTest::ExportThere() const {
  return sandbox_.Files().IsFile(testing::StateOf(*control_).Los.link.ExportFolder + "TELMARO.EXP");
}

std::vector<sandbox::SandboxOrder> OrderRoadTest::Orders() {
  return server_.State().Read([](const sandbox::SandboxData& data) { return data.orders; });
}

void OrderRoadTest::Type(const std::string& control, const std::string& keys) {
  // Each character is sent as its own KeyPress. The cast to unsigned char keeps bytes above 127
  // from turning into negative key codes.
  for (char key : keys) Perform(UserEvent::KeyPress(control, static_cast<unsigned char>(key)));
}

}  // namespace tarnwick::testing
