// Snapshots: everything at first, then new copies only of what changed, with the modal stack.
#include "ui/form_snapshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "testing/manual_clocks.h"
#include "ui/controls.h"
#include "ui/event_loop.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Keys(const std::vector<const ControlSnapshot*>& controls) {
  std::vector<std::string> keys;
  for (const ControlSnapshot* control : controls) {
    keys.push_back(std::string(KindName(control->kind)) + " " + control->name + "(" +
                   std::to_string(control->index) + ")");
  }
  return keys;
}

std::string Caption(const ControlSnapshot& control) {
  return PropertyText(FindProperty(control.properties, "Caption")->value);
}

TEST(FormSnapshotTest, EachSnapshotIsWholeAndSharesWhatDidNotChangeWithTheOneBefore) {
  ManualLoopClock clock;
  EventLoop loop(clock);
  Form main("MainForm", &loop);
  auto& status = main.Add<Label>("lblStatus");
  main.Add<Label>("lblCC", 0);
  main.Add<Timer>("ScanTimer");
  main.Show();
  LoopSnapshotter snapshots;

  auto first = snapshots.Take(loop);
  ASSERT_EQ(first->forms.size(), 1u);
  EXPECT_THAT(Keys(first->forms[0]->ChangedSince(0)),
              ElementsAre("Label lblStatus(-1)", "Label lblCC(0)", "Timer ScanTimer(-1)"));

  status.SetCaption("Scanning");
  auto login = std::make_unique<Form>("Login", &loop);
  auto modal = std::make_unique<ModalScope>(loop, login.get());
  auto second = snapshots.Take(loop);
  ASSERT_EQ(second->forms.size(), 2u);
  const FormSnapshot& main_now = *second->forms[0];
  EXPECT_THAT(Keys(main_now.ChangedSince(first->version)), ElementsAre("Label lblStatus(-1)"));
  EXPECT_EQ(Caption(*main_now.controls[0]), "Scanning");
  EXPECT_EQ(Caption(*first->forms[0]->controls[0]), "") << "a snapshot taken is never changed";
  // The unchanged label and timer, and the form's own properties, are the earlier copies.
  EXPECT_EQ(main_now.controls[1], first->forms[0]->controls[1]);
  EXPECT_EQ(main_now.controls[2], first->forms[0]->controls[2]);
  EXPECT_EQ(main_now.properties, first->forms[0]->properties);
  EXPECT_LE(main_now.own_version, first->version);
  EXPECT_EQ(second->forms[1]->name, "Login");
  EXPECT_GT(second->forms[1]->own_version, first->version);
  EXPECT_THAT(second->modal_stack, ElementsAre("Login"));
  EXPECT_GT(second->version, first->version);

  // A control added later is taken; a form that did not change at all is the same copy.
  main.Add<Label>("lblCC", 1);
  auto third = snapshots.Take(loop);
  EXPECT_THAT(Keys(third->forms[0]->ChangedSince(second->version)), ElementsAre("Label lblCC(1)"));
  EXPECT_EQ(third->forms[1], second->forms[1]);
  EXPECT_EQ(snapshots.Take(loop), third) << "nothing changed";

  // A form gone is gone from the next snapshot.
  modal.reset();
  login.reset();
  auto fourth = snapshots.Take(loop);
  ASSERT_EQ(fourth->forms.size(), 1u);
  EXPECT_EQ(fourth->forms[0], third->forms[0]);
  EXPECT_TRUE(fourth->modal_stack.empty());
}

}  // namespace
}  // namespace tarnwick
