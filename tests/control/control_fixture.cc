// The whole-control fixture.
#include "control/control_fixture.h"

#include "platform/settings_backend.h"

namespace tarnwick::testing {

// The wall clock is fixed at 9:30. The settings file lives in the sandbox root, so each test
// starts from its own empty store. HTTP goes through the real curl client.
ControlTest::ControlTest()
    : wall_clock_(LocalTimePoint(2026, 12, 12, 9, 30, 0)),
      store_(std::make_unique<SettingsStore>(OpenSettingsBackend(sandbox_.Root() / "settings.db"))),
      http_(MakeCurlHttpClient()) {}

ControlTest::~ControlTest() = default;

// Any earlier control is replaced. OnStartup runs with empty arguments only when `with_startup` is
// false, and creation and Show always follow, in that order.
MainForm& ControlTest::MakeControl(bool with_startup) {
  control_ = std::make_unique<MainForm>(
      ControlServices{host_, container_, wall_clock_, *store_, *http_, workstation_});
  if (!with_startup) control_->OnStartup({});
  control_->UserControl_Initialize();
  control_->Show();
  return *control_;
}

}  // namespace tarnwick::testing
