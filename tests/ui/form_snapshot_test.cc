// Snapshots: everything at first, then only what changed, with the modal stack.
#include "ui/form_snapshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/manual_clocks.h"
#include "ui/controls.h"
#include "ui/event_loop.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Keys(const FormSnapshot& form) {
  std::vector<std::string> keys;
  for (const ControlSnapshot& control : form.controls) {
    keys.push_back(std::string(KindName(control.kind)) + " " + control.name + "(" +
                   std::to_string(control.index) + ")");
  }
  return keys;
}

TEST(FormSnapshotTest, LaterSnapshotsCarryOnlyWhatChanged) {
  ManualLoopClock clock;
  EventLoop loop(clock);
  Form main("MainForm", &loop);
  auto& status = main.Add<Label>("lblStatus");
  main.Add<Label>("lblCC", 0);
  main.Add<Timer>("ScanTimer");
  main.Show();

  LoopSnapshot first = SnapshotLoop(loop);
  ASSERT_EQ(first.forms.size(), 1u);
  EXPECT_THAT(Keys(first.forms[0]),
              ElementsAre("Label lblStatus(-1)", "Label lblCC(0)", "Timer ScanTimer(-1)"));

  status.SetCaption("Scanning");
  Form login("Login", &loop);
  ModalScope modal(loop, &login);
  LoopSnapshot second = SnapshotLoop(loop, first.version);
  ASSERT_EQ(second.forms.size(), 2u);
  EXPECT_THAT(Keys(second.forms[0]), ElementsAre("Label lblStatus(-1)"));
  EXPECT_EQ(PropertyText(FindProperty(second.forms[0].controls[0].properties, "Caption")->value),
            "Scanning");
  EXPECT_EQ(second.forms[1].name, "Login");
  EXPECT_THAT(second.modal_stack, ElementsAre("Login"));
  EXPECT_GT(second.version, first.version);

  // Nothing changed: the forms are listed, their controls are not.
  LoopSnapshot third = SnapshotLoop(loop, second.version);
  EXPECT_TRUE(third.forms[0].controls.empty());
  EXPECT_TRUE(third.forms[1].controls.empty());
}

}  // namespace
}  // namespace tarnwick
