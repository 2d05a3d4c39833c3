// The History window: today's orders of the workstation's order history and what became of
// each (sent, report back, imported, printed, failed, refused), found by the borrower's name,
// with the report's file and a way to print the report again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/order_journal.h"
#include "platform/wall_clock.h"
#include "ui/controls.h"
#include "ui/host.h"
#include "ui/timer.h"

namespace tarnwick {

inline constexpr const char* kHistoryCaption = "History";
inline constexpr const char* kNoOrdersTodayText = "No order has been taken up today.";

// What the window works with, all owned by the control that opens it.
struct HistoryPorts {
  Host& host;
  OrderJournal& journal;
  const WallClock& clock;
  // Prints the order's report again and writes the step to the history; none: the window
  // offers no printing.
  std::function<void(const OrderSummary&)> print_again;
};

// One line of the list: the time the order was taken up, the borrower and the state.
std::string HistoryLine(const OrderSummary& order);

class HistoryWindow : public Form {
 public:
  explicit HistoryWindow(HistoryPorts ports);

  // The handlers, named after their controls.
  void txtBorrower_Change();
  void lstOrders_Click();
  void btnPrint_Click();
  void tmrRefresh_Timer();

  // Reads today's orders again, keeping the one selected when it is still listed.
  void Refill();
  // The orders listed, in the list's order.
  const std::vector<OrderSummary>& Listed() const { return orders_; }

 private:
  // Today's orders as the borrower box filters them; nullopt (the trouble said) when the
  // history cannot be read.
  std::optional<std::vector<OrderSummary>> Read();
  // Lists `orders`, keeping the one selected when it is still among them.
  void List(std::vector<OrderSummary> orders);
  void ShowSelected();
  void ShowTrouble(const std::string& error);

  HistoryPorts ports_;
  std::vector<OrderSummary> orders_;
  Label& lblTrouble_;
  TextBox& txtBorrower_;
  ListBox& lstOrders_;
  Label& lblDetail_;
  TextBox& txtFile_;
  TextBox& txtLosFile_;
  Button& btnPrint_;
  Button& btnClose_;
  Timer& tmrRefresh_;
};

}  // namespace tarnwick
