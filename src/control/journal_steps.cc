// The steps of the held order written to the workstation's order history.
#include <utility>

#include "control/main_form.h"
#include "support/ascii_text.h"

namespace tarnwick {

void MainForm::TakeUpOrder(std::string borrower, std::string los_key, const std::string& file) {
  OrderState& order = state_.Order;
  // The same order taken up again before the server answered it (its answer was not read,
  // it was put back for Setup) goes on under its id.
  if (!order.JournalId.empty() && EqualNoCase(order.LosKey, los_key)) return;
  order.JournalId = services_.workstation.Journal().NewOrderId();
  order.Borrower = std::string(TrimSpaces(borrower));
  order.LosKey = std::move(los_key);
  order.Product.clear();
  JournalRow row;
  row.step = journal_step::kTakenUp;
  row.file = file;
  if (auto host = files_.ToHost(file)) row.host_file = host->string();
  RecordOrderStep(std::move(row));
}

void MainForm::RecordOrderStep(JournalRow row) {
  const OrderState& order = state_.Order;
  row.order = order.JournalId;
  row.borrower = order.Borrower;
  row.los = state_.session.Settings.LOS;
  row.los_key = order.LosKey;
  if (row.product.empty()) row.product = order.Product;
  OrderJournal& journal = services_.workstation.Journal();
  journal.Record(std::move(row));
  if (std::string trouble = journal.TakeTrouble(); !trouble.empty()) {
    // Said once; the activity log is for the support person, the order goes on.
    try {
      LogActivity(trouble);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace tarnwick
