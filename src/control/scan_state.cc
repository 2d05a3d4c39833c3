// The scan cycle's transitions.
#include "control/scan_state.h"

#include <algorithm>
#include <initializer_list>

namespace tarnwick {

namespace {

using enum ScanState;

// A linear search over the short list: true when `state` is one of `states`.
bool In(ScanState state, std::initializer_list<ScanState> states) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

// The switch has no default, so "?" is returned only for a value outside the enum, such as one
// cast from an integer.
std::string_view ScanStateName(ScanState state) {
  switch (state) {
    case kIdle:
      return "idle";
    case kScanning:
      return "scanning";
    case kOrderHeld:
      return "order held";
    case kSending:
      return "sending";
    case kDownloading:
      return "downloading";
    case kWaitingForContinue:
      return "waiting for Continue";
    case kInSetup:
      return "in setup";
    case kClosing:
      return "closing";
  }
  return "?";
}

std::string_view ScanEventName(ScanEvent event) {
  switch (event) {
    case ScanEvent::kLosReady:
      return "LOS ready";
    case ScanEvent::kLosNotReady:
      return "LOS not ready";
    case ScanEvent::kLoginShown:
      return "login shown";
    case ScanEvent::kOrderFound:
      return "order found";
    case ScanEvent::kOrderSending:
      return "order sending";
    case ScanEvent::kOrderAccepted:
      return "order accepted";
    case ScanEvent::kOrderRefused:
      return "order refused";
    case ScanEvent::kOrderNotSent:
      return "order not sent";
    case ScanEvent::kOrderUnreadable:
      return "order unreadable";
    case ScanEvent::kTickFailed:
      return "tick failed";
    case ScanEvent::kLeftoversFound:
      return "leftovers found";
    case ScanEvent::kReportsFound:
      return "reports found";
    case ScanEvent::kReportsHandedOn:
      return "reports handed on";
    case ScanEvent::kMailboxEmpty:
      return "mailbox empty";
    case ScanEvent::kMailboxInvalid:
      return "mailbox invalid";
    case ScanEvent::kServerError:
      return "server error";
    case ScanEvent::kContinue:
      return "continue";
    case ScanEvent::kSetupOpened:
      return "setup opened";
    case ScanEvent::kSetupClosed:
      return "setup closed";
    case ScanEvent::kClose:
      return "close";
  }
  return "?";
}

// A transition is taken only when the current state is in the event's list. For example,
// kReportsFound from kScanning leads to kDownloading, while from kOrderHeld it gives std::nullopt,
// so On refuses it and changes nothing.
std::optional<ScanState> ScanTransition(ScanState state, ScanEvent event) {
  // A closing control starts nothing again.
  if (state == kClosing) return event == ScanEvent::kClose ? std::optional(kClosing) : std::nullopt;
  // Where an event is taken, and where it leads; std::nullopt is a refusal.
  auto from = [state](std::initializer_list<ScanState> states,
                      ScanState to) -> std::optional<ScanState> {
    // Everything outside the list is a refusal.
    if (In(state, states)) return to;
    return std::nullopt;
  };
  switch (event) {
    case ScanEvent::kLosReady:
      // From kScanning this stays kScanning, so a repeated login that prepares the LOS again is
      // accepted.
      return from({kIdle, kScanning}, kScanning);
    case ScanEvent::kLosNotReady:
      return from({kIdle, kScanning}, kIdle);
    case ScanEvent::kLoginShown:
      // No state change, but it is accepted only while idle; On returns false for it in every
      // other state.
      return from({kIdle}, kIdle);
    case ScanEvent::kOrderFound:
      return from({kScanning}, kOrderHeld);
    case ScanEvent::kOrderSending:
      // An order left on the panel can be sent while an error is shown, or after Continue.
      return from({kOrderHeld, kWaitingForContinue, kScanning}, kSending);
    case ScanEvent::kOrderAccepted:
      return from({kSending}, kScanning);
    case ScanEvent::kOrderRefused:
      return from({kSending}, kWaitingForContinue);
    case ScanEvent::kOrderNotSent:
      return from({kSending}, kOrderHeld);
    case ScanEvent::kOrderUnreadable:
      return from({kOrderHeld}, kWaitingForContinue);
    case ScanEvent::kTickFailed:
      // Not taken from kIdle or kInSetup, where no tick runs.
      return from({kScanning, kOrderHeld, kSending, kDownloading, kWaitingForContinue},
                  kWaitingForContinue);
    case ScanEvent::kLeftoversFound:
    case ScanEvent::kReportsFound:
      return from({kScanning}, kDownloading);
    case ScanEvent::kReportsHandedOn:
      return from({kDownloading}, kScanning);
    case ScanEvent::kMailboxEmpty:
      // The state is kept as it is, but On still clears mailbox_pending_, which ends the
      // every-tick polling.
      return from({kIdle, kScanning, kWaitingForContinue}, state);
    case ScanEvent::kMailboxInvalid:
    case ScanEvent::kServerError:
      return from({kIdle, kScanning, kWaitingForContinue}, kWaitingForContinue);
    case ScanEvent::kContinue:
      // The person may also leave an order on the panel and scan again.
      return from({kWaitingForContinue, kOrderHeld, kScanning, kIdle}, kScanning);
    case ScanEvent::kSetupOpened:
      // Taken from every state but kClosing, which was handled above.
      return kInSetup;
    case ScanEvent::kSetupClosed:
      // This also leads from kIdle to kScanning, so closing Setup before the LOS was ready starts
      // scanning.
      return from({kInSetup, kIdle, kScanning}, kScanning);
    case ScanEvent::kClose:
      return kClosing;
  }
  // Reached only for an event value outside the enum.
  return std::nullopt;
}

// The counters change only when the transition is accepted. kOrderFound resets ticks_, so the next
// CountTick returns 1 and the fifth tick after the order polls again. kReportsFound and
// kServerError set mailbox_pending_, so once scanning resumes, MailboxDue holds on every tick. For
// example, ticks_ of 7 with the flag set still polls.
bool ScanCycle::On(ScanEvent event) {
  const std::optional<ScanState> next = ScanTransition(state_, event);
  if (!next) return false;
  switch (event) {
    case ScanEvent::kOrderFound:
      ticks_ = 0;
      break;
    case ScanEvent::kReportsFound:
    case ScanEvent::kServerError:
      mailbox_pending_ = true;
      break;
    case ScanEvent::kMailboxEmpty:
      mailbox_pending_ = false;
      break;
    default:
      break;
  }
  // The state is set only after the counters, so a refused event leaves both untouched.
  state_ = *next;
  return true;
}

// The reverse search finds the last occurrence of `key`, and std::next(pending).base() turns it
// into the forward iterator of that same element. For example, ["A","B","A"] minus "A" gives
// ["A","B"]. An absent key changes nothing.
void ScanCycle::DropPendingOrder(std::string_view key) {
  auto pending = std::find(pending_orders_.rbegin(), pending_orders_.rend(), key);
  if (pending != pending_orders_.rend()) pending_orders_.erase(std::next(pending).base());
}

// Does nothing on an empty list; otherwise the remaining keys shift forward, keeping oldest-first
// order.
void ScanCycle::DropOldestPendingOrder() {
  if (!pending_orders_.empty()) pending_orders_.erase(pending_orders_.begin());
}

}  // namespace tarnwick
