// The event loop: timers by a manual clock, the tick rule, modal windows, nested waits,
// posting from other threads.
#include "ui/event_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "testing/manual_clocks.h"
#include "testing/test_host.h"
#include "ui/controls.h"
#include "ui/loop_thread.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// A main form with a one-second scan timer that logs its ticks with the clock's time.
class LoopFixture : public ::testing::Test {
 protected:
  LoopFixture() : scan_(main_.Add<Timer>("ScanTimer")) {
    scan_.SetInterval(1000);
    scan_.OnTimer([this] {
      ticks_.push_back(clock_.NowMs());
      if (on_tick_) on_tick_();
    });
    main_.Show();
  }

  ManualLoopClock clock_;
  EventLoop loop_{clock_};
  TestHost host_{&loop_};
  Form main_{"MainForm", &loop_};
  Timer& scan_;
  std::vector<int64_t> ticks_;
  std::function<void()> on_tick_;
};

TEST_F(LoopFixture, TimersTickOnTheirIntervalAsTheClockMoves) {
  loop_.RunFor(3500);
  EXPECT_THAT(ticks_, ElementsAre(1000, 2000, 3000));
  // A new interval starts counting from now; so does enabling again.
  scan_.SetInterval(2000);
  loop_.RunFor(2000);
  scan_.SetEnabled(false);
  loop_.RunFor(5000);
  scan_.SetEnabled(true);
  loop_.RunFor(2000);
  EXPECT_THAT(ticks_, ElementsAre(1000, 2000, 3000, 5500, 12500));
}

TEST_F(LoopFixture, UnloadedFormsStopTicking) {
  loop_.RunFor(1000);
  main_.Unload();
  loop_.RunFor(3000);
  main_.Show();
  loop_.RunFor(1000);
  EXPECT_THAT(ticks_, ElementsAre(1000, 5000));
}

// A tick that waits with the loop running (a print job letting window events run) does not
// get a second tick of the same timer inside it; the hidden print window's own time-out
// runs meanwhile and ends the wait.
TEST_F(LoopFixture, ATickIsNeverRunInsideItself) {
  Form print("frmPrint", &loop_);
  Timer& timeout = print.Add<Timer>("tmrTimout");
  bool printing = false;
  timeout.OnTimer([&] {
    printing = false;
    timeout.SetEnabled(false);
  });
  timeout.SetEnabled(false);
  timeout.SetInterval(45000);
  on_tick_ = [&] {
    if (ticks_.size() > 1) return;
    printing = true;
    timeout.SetEnabled(true);
    EXPECT_TRUE(loop_.RunUntil([&] { return !printing; }));
  };
  loop_.RunFor(1000);
  EXPECT_EQ(clock_.NowMs(), 46000);
  EXPECT_THAT(ticks_, ElementsAre(1000));
  EXPECT_EQ(loop_.DroppedTicks(), 45u);
  loop_.RunFor(1000);
  EXPECT_THAT(ticks_, ElementsAre(1000, 47000));
}

// While a dialog is up its own timer runs and the main form's timer is dropped; the main
// form takes no user input either.
TEST_F(LoopFixture, AModalFormsTimersRunAndOthersAreDropped) {
  Form options("Options", &loop_);
  auto& validate = options.Add<Timer>("tmrValidateLOS");
  auto& ok = options.Add<Button>("OKButton");
  auto& setup = main_.Add<Label>("lblSetup");
  std::vector<int64_t> validations;
  validate.SetEnabled(false);
  validate.SetInterval(3000);
  validate.OnTimer([&] { validations.push_back(clock_.NowMs()); });
  ok.OnClick([&] { options.Hide(); });
  setup.OnClick([&] { host_.ShowModal(options); });
  host_.ExpectModal("Options", [&](Form& dialog) {
    EXPECT_EQ(loop_.Deliver(main_, UserEvent::Click("lblSetup")), DeliverResult::kBlocked);
    validate.SetEnabled(true);
    loop_.RunFor(9000);
    host_.Perform(dialog, UserEvent::Click("OKButton"));
  });

  loop_.RunFor(1000);
  loop_.Post([&] { loop_.Deliver("MainForm", UserEvent::Click("lblSetup")); });
  loop_.RunPending();
  EXPECT_THAT(validations, ElementsAre(4000, 7000, 10000));
  EXPECT_THAT(ticks_, ElementsAre(1000));
  loop_.RunFor(1000);
  EXPECT_THAT(ticks_, ElementsAre(1000, 11000));
  EXPECT_TRUE(host_.Failures().empty());
}

TEST_F(LoopFixture, AMessageBoxHoldsEveryTimer) {
  host_.ExpectMsgBox(kVbOk, "Closing", [&] { loop_.RunFor(5000); });
  loop_.Post([&] { host_.MsgBox("Closing..."); });
  loop_.RunPending();
  EXPECT_TRUE(ticks_.empty());
  EXPECT_TRUE(loop_.ModalStack().empty());
}

// A pause inside a tick lets other timers run but not the pausing timer itself.
TEST_F(LoopFixture, APauseKeepsTheOtherTimersGoing) {
  Form other("frmPrint", &loop_);
  Timer& fast = other.Add<Timer>("tmrFast");
  int fast_ticks = 0;
  fast.SetInterval(400);
  fast.OnTimer([&] { ++fast_ticks; });
  on_tick_ = [&] {
    if (ticks_.size() == 1) {
      EXPECT_TRUE(loop_.Pause(2500));
    }
  };
  loop_.RunFor(1000);
  EXPECT_EQ(clock_.NowMs(), 3500);
  EXPECT_THAT(ticks_, ElementsAre(1000));
  EXPECT_EQ(fast_ticks, 8);
}

TEST(LoopPauseTest, APauseEndsOnTimeWithNothingElseToDo) {
  SteadyLoopClock clock;
  EventLoop loop(clock);
  int64_t start = clock.NowMs();
  EXPECT_TRUE(loop.Pause(20));
  EXPECT_GE(clock.NowMs() - start, 20);
}

TEST_F(LoopFixture, RunModalEndsWhenTheFormHides) {
  Form dialog("frmInstall", &loop_);
  Timer& close = dialog.Add<Timer>("tmrClose");
  close.SetInterval(2500);
  close.OnTimer([&] { dialog.Hide(); });
  EXPECT_TRUE(loop_.RunModal(dialog));
  EXPECT_EQ(clock_.NowMs(), 2500);
  EXPECT_TRUE(ticks_.empty());
  EXPECT_TRUE(loop_.ModalStack().empty());
}

// A dialog opens with the focus on its first control in tab order that can take it (so the
// person's typing lands somewhere), unless its Activate handler placed the focus itself;
// both hosts' modal windows behave alike.
TEST_F(LoopFixture, AModalFormOpensWithTheFocusOnItsFirstReachableControlInTabOrder) {
  Form dialog("frmChangePassword", &loop_);
  auto& ok = dialog.Add<Button>("OKButton");
  auto& caption = dialog.Add<Label>("lblOldPW");
  auto& hidden = dialog.Add<TextBox>("txtHidden");
  auto& frame = dialog.Add<Frame>("fraOff");
  auto& in_disabled_frame = dialog.Add<TextBox>("txtInFrame");
  auto& old_password = dialog.Add<TextBox>("txtOld");
  auto& new_password = dialog.Add<TextBox>("txtNew1");
  ok.SetTabIndex(3);
  caption.SetTabIndex(0);
  hidden.SetTabIndex(0);
  hidden.SetVisible(false);
  in_disabled_frame.SetTabIndex(0);
  in_disabled_frame.SetContainer(&frame);
  frame.SetEnabled(false);
  old_password.SetTabIndex(1);
  new_password.SetTabIndex(2);
  std::vector<std::string> got;
  old_password.OnGotFocus([&] { got.push_back("txtOld"); });

  Timer& close = dialog.Add<Timer>("tmrClose");
  close.SetInterval(100);
  std::string focused;
  close.OnTimer([&] {
    focused = dialog.ActiveControl() ? dialog.ActiveControl()->Key() : "";
    dialog.Hide();
  });
  EXPECT_TRUE(loop_.RunModal(dialog));
  EXPECT_EQ(focused, "txtOld");
  EXPECT_THAT(got, ElementsAre("txtOld"));

  // Opened again with a focus that is still reachable: it stays where it was.
  new_password.SetFocus();
  EXPECT_TRUE(loop_.RunModal(dialog));
  EXPECT_EQ(focused, "txtNew1");

  // An Activate handler's own choice wins, under the test host too.
  Form second("frmPointFile", &loop_);
  auto& first = second.Add<TextBox>("txtFirst");
  auto& chosen = second.Add<TextBox>("txtChosen");
  first.SetTabIndex(0);
  chosen.SetTabIndex(1);
  second.OnActivate([&] { chosen.SetFocus(); });
  host_.ExpectModal("frmPointFile", [&](Form& form) {
    focused = form.ActiveControl() ? form.ActiveControl()->Key() : "";
    form.Hide();
  });
  host_.ShowModal(second);
  EXPECT_EQ(focused, "txtChosen");
  host_.ExpectModal("Login", [&](Form& form) {
    focused = form.ActiveControl() ? form.ActiveControl()->Key() : "";
    form.Hide();
  });
  Form login("Login", &loop_);
  login.Add<TextBox>("txtLogin", 1).SetTabIndex(1);
  login.Add<TextBox>("txtLogin", 0).SetTabIndex(0);
  host_.ShowModal(login);
  EXPECT_EQ(focused, "txtLogin(0)");
}

TEST_F(LoopFixture, ANestedWaitThatNothingCanEndFailsInsteadOfHanging) {
  scan_.SetEnabled(false);
  EXPECT_THROW(loop_.RunUntil([] { return false; }), LoopStalled);
  // With a timer that never ends it, the wait gives up after an hour of ticks.
  scan_.SetEnabled(true);
  EXPECT_THROW(loop_.RunUntil([] { return false; }), LoopStalled);
}

TEST_F(LoopFixture, ChangesArePublishedOncePerBurstOfWork) {
  auto& status = main_.Add<Label>("lblStatus");
  std::vector<uint64_t> published;
  loop_.OnChanged([&](uint64_t version) { published.push_back(version); });
  loop_.RunPending();
  published.clear();
  loop_.RunPending();
  EXPECT_TRUE(published.empty());

  loop_.Post([&] {
    status.SetCaption("Scanning");
    status.SetForeColor(kColorRed);
  });
  loop_.RunPending();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0], loop_.Version());
  EXPECT_EQ(main_.Version(), loop_.Version());
}

TEST_F(LoopFixture, FormsShareTheLoopsVersionCounter) {
  Form login("Login", &loop_);
  auto& status = login.Add<Label>("lblLoginStatus");
  uint64_t before = loop_.Version();
  status.SetCaption("Please Login:");
  EXPECT_GT(loop_.Version(), before);
  EXPECT_EQ(login.Version(), loop_.Version());
  EXPECT_EQ(loop_.FindForm("Login"), &login);
  EXPECT_THAT(loop_.Forms(), ElementsAre(&main_, &login));
}

TEST(LoopThreadTest, TasksPostedFromManyThreadsRunInOrderOnTheLoopThread) {
  SteadyLoopClock clock;
  std::vector<std::pair<int, int>> ran;  // (producer, sequence), touched on the loop only
  std::thread::id loop_thread;
  bool wrong_thread = false;
  {
    LoopThread thread(clock, [&](EventLoop& loop) {
      loop_thread = std::this_thread::get_id();
      loop.Run();
    });
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 4; ++producer) {
      producers.emplace_back([&, producer] {
        for (int sequence = 0; sequence < 200; ++sequence) {
          thread.Post([&, producer, sequence] {
            if (std::this_thread::get_id() != loop_thread) wrong_thread = true;
            ran.emplace_back(producer, sequence);
          });
        }
      });
    }
    for (std::thread& producer : producers) producer.join();
    // A task posted last runs after everything posted before it.
    std::promise<void> drained;
    thread.Post([&] { drained.set_value(); });
    drained.get_future().wait();
    thread.Stop();
    EXPECT_FALSE(thread.Post([] {}));
    EXPECT_EQ(thread.Error(), nullptr);
  }
  EXPECT_FALSE(wrong_thread);
  ASSERT_EQ(ran.size(), 800u);
  std::vector<int> next(4, 0);
  for (const auto& [producer, sequence] : ran) EXPECT_EQ(sequence, next[producer]++);
}

// The web host's shape: a handler opens a dialog modally; the page's clicks arrive as
// posts from another thread and reach the dialog through the nested loop.
TEST(LoopThreadTest, PostedEventsReachAModalDialogInItsNestedLoop) {
  SteadyLoopClock clock;
  std::promise<std::string> result;
  std::promise<void> dialog_up;
  std::atomic<EventLoop*> on_loop = nullptr;
  LoopThread thread(clock, [&](EventLoop& loop) {
    on_loop = &loop;
    Form main("MainForm", &loop);
    Form login("Login", &loop);
    auto& user = login.Add<TextBox>("txtLogin", 2);
    auto& ok = login.Add<Button>("OKButton");
    ok.OnClick([&] { login.Hide(); });
    login.OnActivate([&] { dialog_up.set_value(); });
    main.Show();
    loop.Post([&] {
      loop.RunModal(login);
      result.set_value(user.Text());
    });
    loop.Run();
  });
  dialog_up.get_future().wait();
  thread.Post([&] {
    on_loop.load()->Deliver("MainForm", UserEvent::Click("Anything"));
    on_loop.load()->Deliver("Login", UserEvent::Change("txtLogin", "jsmith", 2));
  });
  thread.Post([&] { on_loop.load()->Deliver("Login", UserEvent::Click("OKButton")); });
  EXPECT_EQ(result.get_future().get(), "jsmith");
}

TEST(LoopThreadTest, TheLoopRefusesUseFromOtherThreads) {
  ManualLoopClock clock;
  EventLoop loop(clock);
  std::thread other([&] {
    EXPECT_THROW(loop.RunPending(), std::logic_error);
    EXPECT_THROW(Form("Options", &loop), std::logic_error) << "a form made on another thread";
  });
  other.join();
}

}  // namespace
}  // namespace tarnwick
