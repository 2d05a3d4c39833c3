// The scan cycle's state machine: every transition it takes, every event it refuses, and
// the counters that go with them.
#include "control/scan_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace tarnwick {
namespace {

using enum ScanState;
using E = ScanEvent;

constexpr ScanState kStates[] = {kIdle,        kScanning,           kOrderHeld, kSending,
                                 kDownloading, kWaitingForContinue, kInSetup,   kClosing};
constexpr ScanEvent kEvents[] = {
    E::kLosReady,        E::kLosNotReady,   E::kLoginShown,     E::kOrderFound,
    E::kOrderSending,    E::kOrderAccepted, E::kOrderRefused,   E::kOrderNotSent,
    E::kOrderUnreadable, E::kTickFailed,    E::kLeftoversFound, E::kReportsFound,
    E::kReportsHandedOn, E::kMailboxEmpty,  E::kMailboxInvalid, E::kServerError,
    E::kContinue,        E::kSetupOpened,   E::kSetupClosed,    E::kClose};

// Every transition taken; any pair not listed is refused.
const std::map<std::pair<ScanState, ScanEvent>, ScanState> kTaken = {
    // Start-up: a login that prepared the LOS starts scanning.
    {{kIdle, E::kLosReady}, kScanning},
    {{kScanning, E::kLosReady}, kScanning},
    {{kIdle, E::kLosNotReady}, kIdle},
    {{kScanning, E::kLosNotReady}, kIdle},
    {{kIdle, E::kLoginShown}, kIdle},
    // An order: found, held, sent, answered.
    {{kScanning, E::kOrderFound}, kOrderHeld},
    {{kOrderHeld, E::kOrderSending}, kSending},
    {{kWaitingForContinue, E::kOrderSending}, kSending},
    {{kScanning, E::kOrderSending}, kSending},
    {{kSending, E::kOrderAccepted}, kScanning},
    {{kSending, E::kOrderRefused}, kWaitingForContinue},
    {{kSending, E::kOrderNotSent}, kOrderHeld},
    {{kOrderHeld, E::kOrderUnreadable}, kWaitingForContinue},
    {{kScanning, E::kTickFailed}, kWaitingForContinue},
    {{kOrderHeld, E::kTickFailed}, kWaitingForContinue},
    {{kSending, E::kTickFailed}, kWaitingForContinue},
    {{kDownloading, E::kTickFailed}, kWaitingForContinue},
    {{kWaitingForContinue, E::kTickFailed}, kWaitingForContinue},
    // The mailbox.
    {{kScanning, E::kLeftoversFound}, kDownloading},
    {{kScanning, E::kReportsFound}, kDownloading},
    {{kDownloading, E::kReportsHandedOn}, kScanning},
    {{kIdle, E::kMailboxEmpty}, kIdle},
    {{kScanning, E::kMailboxEmpty}, kScanning},
    {{kWaitingForContinue, E::kMailboxEmpty}, kWaitingForContinue},
    {{kIdle, E::kMailboxInvalid}, kWaitingForContinue},
    {{kScanning, E::kMailboxInvalid}, kWaitingForContinue},
    {{kWaitingForContinue, E::kMailboxInvalid}, kWaitingForContinue},
    {{kIdle, E::kServerError}, kWaitingForContinue},
    {{kScanning, E::kServerError}, kWaitingForContinue},
    {{kWaitingForContinue, E::kServerError}, kWaitingForContinue},
    // The person: Continue Scanning, Setup.
    {{kWaitingForContinue, E::kContinue}, kScanning},
    {{kOrderHeld, E::kContinue}, kScanning},
    {{kScanning, E::kContinue}, kScanning},
    {{kIdle, E::kContinue}, kScanning},
    {{kIdle, E::kSetupOpened}, kInSetup},
    {{kScanning, E::kSetupOpened}, kInSetup},
    {{kOrderHeld, E::kSetupOpened}, kInSetup},
    {{kSending, E::kSetupOpened}, kInSetup},
    {{kDownloading, E::kSetupOpened}, kInSetup},
    {{kWaitingForContinue, E::kSetupOpened}, kInSetup},
    {{kInSetup, E::kSetupOpened}, kInSetup},
    {{kInSetup, E::kSetupClosed}, kScanning},
    {{kIdle, E::kSetupClosed}, kScanning},
    {{kScanning, E::kSetupClosed}, kScanning},
    // Teardown, from anywhere; nothing after it.
    {{kIdle, E::kClose}, kClosing},
    {{kScanning, E::kClose}, kClosing},
    {{kOrderHeld, E::kClose}, kClosing},
    {{kSending, E::kClose}, kClosing},
    {{kDownloading, E::kClose}, kClosing},
    {{kWaitingForContinue, E::kClose}, kClosing},
    {{kInSetup, E::kClose}, kClosing},
    {{kClosing, E::kClose}, kClosing},
};

TEST(ScanStateTest, EveryStateAndEvent) {
  for (ScanState state : kStates) {
    for (ScanEvent event : kEvents) {
      SCOPED_TRACE(std::string(ScanStateName(state)) + " × " + std::string(ScanEventName(event)));
      const auto taken = kTaken.find({state, event});
      const std::optional<ScanState> expected =
          taken == kTaken.end() ? std::nullopt : std::optional(taken->second);
      EXPECT_EQ(ScanTransition(state, event), expected);

      ScanCycle cycle;
      cycle.SetForTest(state, 7, false);
      EXPECT_EQ(cycle.On(event), expected.has_value());
      EXPECT_EQ(cycle.State(), expected.value_or(state));
      // Scanning, and only scanning, is what the ticks test as ready.
      EXPECT_EQ(cycle.Ready(), cycle.State() == kScanning);
    }
  }
}

TEST(ScanStateTest, TicksPollTheMailboxEveryFifthTickAndWhileItHasMore) {
  ScanCycle cycle;
  EXPECT_FALSE(cycle.On(E::kOrderFound)) << "no order is taken up before scanning";
  ASSERT_TRUE(cycle.On(E::kLosReady));
  std::vector<long> polled;
  for (int i = 0; i < 10; ++i) {
    if (cycle.CountTick(); cycle.MailboxDue()) polled.push_back(cycle.Ticks());
  }
  EXPECT_EQ(polled, (std::vector<long>{5, 10}));

  // Reports found: polled on every tick until an answer holds none.
  ASSERT_TRUE(cycle.On(E::kReportsFound));
  EXPECT_FALSE(cycle.MailboxDue()) << "not while the reports are handed on";
  ASSERT_TRUE(cycle.On(E::kReportsHandedOn));
  cycle.CountTick();
  EXPECT_TRUE(cycle.MailboxDue());
  ASSERT_TRUE(cycle.On(E::kMailboxEmpty));
  EXPECT_FALSE(cycle.MailboxDue());

  // A server error: nothing until Continue, then polled again at once.
  ASSERT_TRUE(cycle.On(E::kServerError));
  EXPECT_FALSE(cycle.MailboxDue());
  ASSERT_TRUE(cycle.On(E::kContinue));
  EXPECT_TRUE(cycle.MailboxDue());

  // Leftovers of the spool leave the mailbox's "more to come" as it was.
  ASSERT_TRUE(cycle.On(E::kMailboxEmpty));
  ASSERT_TRUE(cycle.On(E::kLeftoversFound));
  ASSERT_TRUE(cycle.On(E::kReportsHandedOn));
  EXPECT_FALSE(cycle.MailboxPending());

  // An order found starts the count again.
  ASSERT_TRUE(cycle.On(E::kOrderFound));
  EXPECT_EQ(cycle.Ticks(), 0);
}

TEST(ScanStateTest, PendingOrdersAndTheWindowsClose) {
  ScanCycle cycle;
  EXPECT_TRUE(cycle.NothingExpected(45));
  cycle.AddPendingOrder("A");
  cycle.AddPendingOrder("B");
  cycle.AddPendingOrder("A");
  EXPECT_FALSE(cycle.NothingExpected(45));
  // An order that was not answered after all: its last entry goes.
  cycle.DropPendingOrder("A");
  EXPECT_EQ(cycle.PendingOrders(), (std::vector<std::string>{"A", "B"}));
  cycle.DropPendingOrder("C");
  cycle.DropOldestPendingOrder();
  EXPECT_EQ(cycle.PendingOrders(), (std::vector<std::string>{"B"}));
  // Waited long enough: the window may close with an order still out.
  cycle.SetForTest(kScanning, 45, false);
  EXPECT_TRUE(cycle.NothingExpected(45));
  EXPECT_FALSE(cycle.NothingExpected(46));
  // Not while the mailbox has more.
  cycle.SetForTest(kScanning, 45, true);
  EXPECT_FALSE(cycle.NothingExpected(45));
}

}  // namespace
}  // namespace tarnwick
