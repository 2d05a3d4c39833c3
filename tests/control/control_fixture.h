// A whole control on the test thread: sandbox drives and settings file, a manual loop and
// wall clock, the test host, a container with a three-level window hierarchy.
#pragma once

#include <memory>
#include <string>

#include "control/main_form.h"
#include "testing/manual_clocks.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"
#include "ui/event_loop.h"
#include "ui/loop_clock.h"

namespace tarnwick::testing {

// Windows: the control 30 inside the page 20 inside the browser's top window 10.
class FakeContainer : public Container {
 public:
  std::string DocumentUrl() const override { return document_url; }
  long ControlWindow() const override { return control_window; }
  long ContainerWindow() const override { return control_window == 0 ? 0 : 20; }
  long ParentWindow(long window) const override {
    return window == 30 ? 20 : window == 20 ? 10 : 0;
  }
  void PropertyChanged(std::string_view name) override { changed.emplace_back(name); }

  std::string document_url = "http://provider.example/order/Page.asp";
  long control_window = 30;
  std::vector<std::string> changed;
};

class ControlTest : public SandboxTest {
 protected:
  ControlTest();
  ~ControlTest() override;

  // A new control, created (UserControl_Initialize), shown and ready for its properties.
  // Without `with_startup`, reading the properties stops before the start-up sequence.
  MainForm& MakeControl(bool with_startup = false);
  SettingsStore& Store() { return *store_; }

  ManualLoopClock loop_clock_;
  EventLoop loop_{loop_clock_};
  ManualWallClock wall_clock_;
  TestHost host_{&loop_};
  FakeContainer container_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<HttpClient> http_;
  Workstation workstation_{sandbox_.Files().Drives(), wall_clock_};
  std::unique_ptr<MainForm> control_;
};

}  // namespace tarnwick::testing
