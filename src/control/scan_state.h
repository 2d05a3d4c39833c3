// The state of a control's scan cycle and the counters that go with it. One object owns them:
// every other part of the control asks it for a transition by naming what happened, and
// only it decides whether scanning may go on (what the control's ticks test as ScanReady).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class ScanState {
  kIdle,                // not logged in yet, or the LOS could not be prepared
  kScanning,            // ticks look for orders and poll the mailbox
  kOrderHeld,           // an order was taken up and waits on the panel
  kSending,             // an order's request is being posted
  kDownloading,         // the mailbox's reports are being handed on
  kWaitingForContinue,  // an error or a refusal is shown; Continue Scanning resumes
  kInSetup,             // the Setup login and the Options dialog are up
  kClosing,             // the control is going; nothing starts again
};

enum class ScanEvent {
  kLosReady,         // a login prepared the LOS: scanning may start
  kLosNotReady,      // the LOS could not be prepared
  kLoginShown,       // the login dialog shows at start-up
  kOrderFound,       // a tick took up an order file
  kOrderSending,     // the held order's request goes out
  kOrderAccepted,    // the server accepted the order
  kOrderRefused,     // the server refused the order or gave no readable answer
  kOrderNotSent,     // the request did not reach the server: the order is held again
  kOrderUnreadable,  // the order file could not be read into an order
  kTickFailed,       // an error ended a tick that had taken up an order
  kLeftoversFound,   // the spool holds reports an earlier download did not hand on
  kReportsFound,     // the mailbox answer holds reports, handed on now
  kReportsHandedOn,  // the reports of the answer went on
  kMailboxEmpty,     // the mailbox answer holds no report
  kMailboxInvalid,   // the mailbox answer was not a document
  kServerError,      // the mailbox answer carried the server's error: ask again next tick
  kContinue,         // the person pressed Continue Scanning
  kSetupOpened,      // the person clicked Setup
  kSetupClosed,      // the Options dialog closed
  kClose,            // the control is torn down
};

std::string_view ScanStateName(ScanState state);
std::string_view ScanEventName(ScanEvent event);

// Where `event` leads from `state`; none when the event is refused there.
std::optional<ScanState> ScanTransition(ScanState state, ScanEvent event);

class ScanCycle {
 public:
  // Mailbox polls fall on every fifth tick.
  static constexpr long kMailboxPollTicks = 5;

  ScanState State() const { return state_; }
  // Ticks look for orders and poll the mailbox only now.
  bool Ready() const { return state_ == ScanState::kScanning; }

  // Moves on by `event`; false, with nothing changed, when the event is refused in the
  // current state.
  bool On(ScanEvent event);

  // A tick of scanning: counts it and returns the count, which the status line shows.
  long CountTick() { return ++ticks_; }
  long Ticks() const { return ticks_; }
  // The mailbox is polled on every fifth tick, and on every tick while it has more.
  bool MailboxDue() const {
    return Ready() && (ticks_ % kMailboxPollTicks == 0 || mailbox_pending_);
  }
  bool MailboxPending() const { return mailbox_pending_; }
  // Nothing more is expected: no order waits for its report (or the person waited long
  // enough for one) and the mailbox has no more.
  bool NothingExpected(long mailbox_timeout) const {
    return (pending_orders_.empty() || ticks_ >= mailbox_timeout) && !mailbox_pending_;
  }

  // Keys of the orders sent and not yet answered by a report, oldest first.
  const std::vector<std::string>& PendingOrders() const { return pending_orders_; }
  // The report import takes out the order its report answers.
  std::vector<std::string>& PendingOrdersForImport() { return pending_orders_; }
  void AddPendingOrder(std::string key) { pending_orders_.push_back(std::move(key)); }
  // Takes out the last `key` added (an order that was not answered after all).
  void DropPendingOrder(std::string_view key);
  // Takes out the oldest (an X12 report answers the oldest order).
  void DropOldestPendingOrder();
  void ClearPendingOrders() { pending_orders_.clear(); }

  // Tests start a case from a chosen point of the cycle.
  void SetForTest(ScanState state, long ticks, bool mailbox_pending) {
    state_ = state;
    ticks_ = ticks;
    mailbox_pending_ = mailbox_pending;
  }

 private:
  ScanState state_ = ScanState::kIdle;
  long ticks_ = 0;
  bool mailbox_pending_ = false;
  std::vector<std::string> pending_orders_;
};

}  // namespace tarnwick
