// Forms: control arrays and look-up, focus, lifecycle hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/controls.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// Array returns the controls sorted by index, whatever order they were added in. Find and Get take
// a name and an optional index, and Get throws std::out_of_range where Find returns null.
TEST(FormTest, ControlArraysAreFoundByNameAndIndex) {
  Form form("MainForm", nullptr);
  // Added out of order on purpose: the array comes back by index.
  for (int index : {2, 0, 3, 1}) form.Add<Label>("lblCC", index);
  form.Add<Label>("lblStatus");

  std::vector<std::string> keys;
  for (Control* control : form.Array("lblCC")) keys.push_back(control->Key());
  EXPECT_THAT(keys, ElementsAre("lblCC(0)", "lblCC(1)", "lblCC(2)", "lblCC(3)"));

  form.Get<Label>("lblCC", 2).SetCaption("Expires:");
  EXPECT_EQ(form.Get<Label>("lblCC", 2).Caption(), "Expires:");
  // A name used only as an array has no unindexed entry, so a bare name finds nothing; index 4 was
  // never added.
  EXPECT_EQ(form.Find("lblCC"), nullptr);
  EXPECT_EQ(form.Find("lblCC", 4), nullptr);
  // Get fails both when the control exists with another type (lblStatus is a Label) and when the
  // index is absent.
  EXPECT_THROW(form.Get<TextBox>("lblStatus"), std::out_of_range);
  EXPECT_THROW(form.Get<Label>("lblCC", 9), std::out_of_range);
}

// Names are unique per form across both forms of address: an arrayed name cannot be added plain, a
// plain name cannot be indexed, and an exact repeat is refused too.
TEST(FormTest, DuplicateNamesAreRefused) {
  Form form("Login", nullptr);
  form.Add<TextBox>("txtLogin", 0);
  form.Add<Label>("lblLoginStatus");
  EXPECT_THROW(form.Add<TextBox>("txtLogin", 0), std::logic_error);
  EXPECT_THROW(form.Add<TextBox>("txtLogin"), std::logic_error);
  EXPECT_THROW(form.Add<Label>("lblLoginStatus"), std::logic_error);
  EXPECT_THROW(form.Add<Label>("lblLoginStatus", 0), std::logic_error);
}

TEST(FormTest, FocusMovesWithLostFocusBeforeGotFocus) {
  Form form("Options", nullptr);
  auto& timeout = form.Add<TextBox>("txtTimeout");
  auto& folder = form.Add<TextBox>("txtPointDefaultBRWDir");
  auto& label = form.Add<Label>("Label1");
  std::vector<std::string> events;
  timeout.OnGotFocus([&] { events.push_back("timeout got"); });
  timeout.OnLostFocus([&] { events.push_back("timeout lost"); });
  folder.OnGotFocus([&] { events.push_back("folder got"); });

  EXPECT_TRUE(timeout.SetFocus());
  // Focusing the control that already has the focus still returns true but raises no events: the
  // list below holds a single "timeout got".
  EXPECT_TRUE(timeout.SetFocus());
  EXPECT_TRUE(folder.SetFocus());
  EXPECT_THAT(events, ElementsAre("timeout got", "timeout lost", "folder got"));
  EXPECT_EQ(form.ActiveControl(), &folder);

  // Labels, hidden and disabled controls do not take the focus.
  EXPECT_FALSE(label.SetFocus());
  // Once disabled, the control refuses the focus and the active control stays where it was.
  timeout.SetEnabled(false);
  EXPECT_FALSE(timeout.SetFocus());
  EXPECT_EQ(form.ActiveControl(), &folder);
}

// Trace of events: Show gives load and activate; Hide then Show gives only activate; the first
// Unload runs the hook, which sets cancel to 1, so the form stays visible; the second runs it with
// 0 and closes. The next Show loads again and restarts the timers.
TEST(FormTest, LifecycleRunsLoadOnceActivateOnShowAndUnloadMayRefuse) {
  Form form("frmInstall", nullptr);
  std::vector<std::string> events;
  int refuse = 1;
  form.OnLoad([&] { events.push_back("load"); });
  form.OnActivate([&] { events.push_back("activate"); });
  form.OnUnload([&](int& cancel) {
    events.push_back("unload");
    cancel = refuse;
  });

  form.Show();
  form.Hide();
  form.Show();
  EXPECT_FALSE(form.Unload());
  EXPECT_TRUE(form.Visible());
  refuse = 0;
  EXPECT_TRUE(form.Unload());
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.TimersLive());
  form.Show();
  EXPECT_TRUE(form.TimersLive());
  EXPECT_THAT(events,
              ElementsAre("load", "activate", "activate", "unload", "unload", "load", "activate"));
}

// Setting Default on one button clears it on the button that had it, so the last one set wins.
TEST(FormTest, OneDefaultAndOneCancelButtonPerForm) {
  Form form("frmChangePassword", nullptr);
  auto& ok = form.Add<Button>("OKButton");
  auto& cancel = form.Add<Button>("CancelButton");
  auto& other = form.Add<Button>("Command1");
  ok.SetDefault(true);
  cancel.SetCancel(true);
  other.SetDefault(true);
  EXPECT_FALSE(ok.Default());
  EXPECT_EQ(form.DefaultButton(), &other);
  EXPECT_EQ(form.CancelButton(), &cancel);
}

}  // namespace
}  // namespace tarnwick
