// The workstation's answer budget: shares within it are given at once, a share that does not
// fit waits until one is given back, and a control that closes while waiting gives up.
#include "platform/answer_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace tarnwick {
namespace {

constexpr std::size_t kMb = std::size_t{1} << 20;

TEST(AnswerGateTest, SharesWithinTheBudgetAreGivenAtOnceAndComeBackWhenTheyGo) {
  AnswerGate gate(32 * kMb);
  struct Case {
    const char* name;
    std::vector<std::size_t> asked;
    std::size_t in_use;
  };
  const Case cases[] = {
      {"two that fit", {10 * kMb, 22 * kMb}, 32 * kMb},
      {"one larger than the budget takes all of it", {100 * kMb}, 32 * kMb},
      {"an empty answer still takes a byte", {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::vector<AnswerGate::Share> shares;
      for (std::size_t bytes : c.asked) {
        shares.push_back(gate.Acquire(bytes, [] { return false; }));
        ASSERT_TRUE(shares.back());
      }
      EXPECT_EQ(gate.InUse(), c.in_use);
      AnswerGate::Share moved = std::move(shares.front());
      EXPECT_FALSE(shares.front());
      EXPECT_EQ(gate.InUse(), c.in_use);
    }
    EXPECT_EQ(gate.InUse(), 0U);
  }
}

// Runs Acquire on a thread of its own; `waiting` is set once the gate has asked whether the
// control is still there, which it does only while the share does not fit.
struct Waiter {
  std::promise<void> asked;
  std::atomic<bool> asked_once{false};
  std::atomic<bool> closing{false};
  std::atomic<bool> got{false};
  std::thread thread;

  void Start(AnswerGate& gate, std::size_t bytes) {
    thread = std::thread([this, &gate, bytes] {
      AnswerGate::Share share = gate.Acquire(bytes, [this] {
        if (!asked_once.exchange(true)) asked.set_value();
        return closing.load();
      });
      got = static_cast<bool>(share);
    });
  }
};

TEST(AnswerGateTest, ASecondBigAnswerWaitsUntilTheFirstIsGivenBack) {
  AnswerGate gate(32 * kMb);
  AnswerGate::Share first = gate.Acquire(31 * kMb, [] { return false; });
  Waiter second;
  std::future<void> waiting = second.asked.get_future();
  second.Start(gate, 31 * kMb);
  waiting.wait();
  EXPECT_FALSE(second.got);
  EXPECT_EQ(gate.InUse(), 31 * kMb);
  first.Release();
  second.thread.join();
  EXPECT_TRUE(second.got);
  EXPECT_EQ(gate.InUse(), 0U);
}

TEST(AnswerGateTest, AControlClosingWhileItWaitsGivesUpAndTakesNothing) {
  AnswerGate gate(32 * kMb);
  AnswerGate::Share first = gate.Acquire(32 * kMb, [] { return false; });
  Waiter second;
  std::future<void> waiting = second.asked.get_future();
  second.Start(gate, kMb);
  waiting.wait();
  second.closing = true;
  second.thread.join();
  EXPECT_FALSE(second.got);
  EXPECT_EQ(gate.InUse(), 32 * kMb);
  first.Release();
  EXPECT_EQ(gate.InUse(), 0U);
}

// A control that asks the person gives its share back meanwhile: another big answer gets in,
// and the share is taken back only once that one is done with it.
TEST(AnswerGateTest, AShareGivenBackWhileThePersonIsAskedLetsAnotherInAndIsTakenBackAfter) {
  AnswerGate gate(32 * kMb);
  AnswerGate::Share held = gate.Acquire(31 * kMb, [] { return false; });
  held.GiveBack();
  held.GiveBack();
  EXPECT_EQ(gate.InUse(), 0U);
  AnswerGate::Share other = gate.Acquire(31 * kMb, [] { return true; });
  ASSERT_TRUE(other);

  std::promise<void> asked;
  std::atomic<bool> asked_once{false};
  std::atomic<bool> took{false};
  std::thread taking([&] {
    took = held.TakeBack([&] {
      if (!asked_once.exchange(true)) asked.set_value();
      return false;
    });
  });
  asked.get_future().wait();
  EXPECT_FALSE(took);
  EXPECT_EQ(gate.InUse(), 31 * kMb);
  other.Release();
  taking.join();
  EXPECT_TRUE(took);
  EXPECT_EQ(gate.InUse(), 31 * kMb);
  held.Release();
  EXPECT_EQ(gate.InUse(), 0U);
}

TEST(AnswerGateTest, AShareGivenBackIsNeverGivenTwice) {
  AnswerGate gate(32 * kMb);
  {
    AnswerGate::Share released = gate.Acquire(kMb, [] { return false; });
    released.GiveBack();
    AnswerGate::Share moved = std::move(released);
  }
  EXPECT_EQ(gate.InUse(), 0U);
  // A control closing while it waits to take its share back ends with none.
  AnswerGate::Share full = gate.Acquire(32 * kMb, [] { return false; });
  AnswerGate::Share waiting = gate.Acquire(0, [] { return true; });
  EXPECT_FALSE(waiting);
  full.GiveBack();
  AnswerGate::Share other = gate.Acquire(32 * kMb, [] { return false; });
  EXPECT_FALSE(full.TakeBack([] { return true; }));
  EXPECT_FALSE(full);
  EXPECT_EQ(gate.InUse(), 32 * kMb);
  other.Release();
  EXPECT_EQ(gate.InUse(), 0U);
}

TEST(AnswerGateTest, AShareGivenBackButForWhatItKeepsHoldsThatMuchAndAllGoesWhenItGivesUp) {
  AnswerGate gate(32 * kMb);
  AnswerGate::Share small = gate.Acquire(kMb, [] { return false; });
  small.GiveBack(2 * kMb);  // keeps more than it holds: nothing to give
  EXPECT_EQ(gate.InUse(), kMb);
  small.Release();

  AnswerGate::Share held = gate.Acquire(20 * kMb, [] { return false; });
  held.GiveBack(5 * kMb);
  EXPECT_EQ(gate.InUse(), 5 * kMb);
  AnswerGate::Share other = gate.Acquire(27 * kMb, [] { return true; });
  ASSERT_TRUE(other);
  // The control closes while it waits for its bytes: what it kept goes too.
  EXPECT_FALSE(held.TakeBack([] { return true; }));
  EXPECT_FALSE(held);
  EXPECT_EQ(gate.InUse(), 27 * kMb);
  other.Release();

  held = gate.Acquire(20 * kMb, [] { return false; });
  held.GiveBack(5 * kMb);
  EXPECT_TRUE(held.TakeBack([] { return false; }));
  EXPECT_EQ(held.Bytes(), 20 * kMb);
  held.Release();
  EXPECT_EQ(gate.InUse(), 0U);
}

}  // namespace
}  // namespace tarnwick
