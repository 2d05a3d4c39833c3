// A control logged in to the sandbox provider on a Point workstation, scanning, and the
// export file Point drops for it.
#pragma once

#include <string>
#include <vector>

#include "app/sandbox/sandbox_server.h"
#include "control/control_fixture.h"
#include "testing/main_form_access.h"

namespace tarnwick::testing {

// A point36 record of 56 fields: the borrower file, the name shown, the borrower's last name
// at 2 and the co-borrower's at 55.
std::string PointRecord(const std::string& last_name, const std::string& co_last_name = "");

class OrderRoadTest : public ControlTest {
 protected:
  OrderRoadTest();
  ~OrderRoadTest() override;

  // The control after a silent login, with the given user options.
  MainForm& LoggedIn();
  // The properties of the provider's page for the demo's officer.
  PropertyBag OfficerPage() const;
  // The Setup link's login as the officer, then the Options dialog left with Cancel.
  void ExpectSetupLoginThenCancel();
  // Point writes TELMARO.EXP (a second ago, so the next tick reads it).
  void DropExport(const std::string& record);
  bool ExportThere() const;
  // One tick of the scan timer.
  void Tick() { control_->ScanTimer_Timer(); }
  std::vector<sandbox::SandboxOrder> Orders();
  UserSettings& Settings() { return testing::StateOf(*control_).session.Settings; }
  OrderPanel& Panel() { return testing::FaceOf(*control_).order; }
  std::string Status() { return testing::FaceOf(*control_).lblStatus.Caption(); }
  // The person acts on the control's face.
  void Perform(const UserEvent& event) { host_.Perform(*control_, event); }
  void Type(const std::string& control, const std::string& keys);

  sandbox::SandboxServer server_;
  int mailbox_checks_ = 0;
};

}  // namespace tarnwick::testing
