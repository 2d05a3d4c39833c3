// The History window: its controls, where they sit (twips), and what they do.
#include "control/history_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "ui/colors.h"

namespace tarnwick {
namespace {

constexpr long kWindowWidth = 8400;
constexpr long kMargin = 120;
// The width inside the left and right margins, used by the full-width label and the list.
constexpr long kInner = kWindowWidth - 2 * kMargin;
// The left edge shared by the borrower box and both path boxes; their labels end 60 twips short of
// it.
constexpr long kFieldLeft = 1800;
// How often the window looks for steps other pages and agents wrote meanwhile.
constexpr int kRefreshMs = 2000;

// "9:05 AM".
std::string TimeOfDay(std::int64_t at_ms) {
  const std::tm local = LocalFieldsAt(at_ms);
  // Hour 0 shows as 12 AM and hour 13 as 1 PM.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return fmt::format("{}:{:02} {}", hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
}

// The start of the wall clock's day, as milliseconds since the epoch.
std::int64_t StartOfToday(const WallClock& clock) {
  const std::tm now = clock.LocalNow();
  // std::tm counts years from 1900 and months from 0, so both are shifted back before the local
  // midnight is built.
  const auto midnight = LocalTimePoint(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  return std::chrono::duration_cast<std::chrono::milliseconds>(midnight.time_since_epoch()).count();
}

const JournalRow* LastStep(const OrderSummary& order, std::string_view name) {
  // The search runs from the back, so the latest of several steps with the same name (an order
  // printed twice) is the one returned.
  for (auto row = order.steps.rbegin(); row != order.steps.rend(); ++row) {
    if (row->step == name) return &*row;
  }
  return nullptr;
}

// Whether two listings hold the same orders with the same steps (steps are only added).
bool SameSteps(const std::vector<OrderSummary>& a, const std::vector<OrderSummary>& b) {
  // A change in the order of the listing, or in the number of orders, also counts as a difference
  // and relists.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const OrderSummary& x, const OrderSummary& y) {
                      return x.id == y.id && x.steps.size() == y.steps.size() &&
                             (x.steps.empty() || x.steps.back().id == y.steps.back().id);
                    });
}

// What became of the order, in a sentence.
std::string Detail(const OrderSummary& order) {
  const std::string at = TimeOfDay(order.last_ms);
  if (order.state == "taken up") return "Taken up from the LOS at " + at + "; not sent yet.";
  if (order.state == "sent") return "Sent at " + at + "; the report has not come back yet.";
  if (order.state == "refused") return "Refused by the provider at " + at + ": " + order.detail;
  if (order.state == "report back") return "The report came back at " + at + ".";
  if (order.state == "imported")
    return "The report came back and was handed to the LOS at " + at + ".";
  if (order.state == "printed") {
    const JournalRow* printed = LastStep(order, journal_step::kPrinted);
    // The printer is named only when the latest printed step carries a detail.
    return "The report was printed at " + at +
           (printed != nullptr && !printed->detail.empty() ? " on " + printed->detail : "") + ".";
  }
  if (order.state == "failed") return "Failed at " + at + ": " + order.detail;
  // Each state is matched exactly; any other state is shown as its own text.
  return order.state;
}

Label& AddLabel(Form& form, const char* name, const char* caption, long left, long top, long width,
                long height = 255) {
  Label& label = form.Add<Label>(name);
  label.SetCaption(caption);
  label.Move(left, top, width, height);
  return label;
}

TextBox& AddShownPath(Form& form, const char* name, int tab_index, long top) {
  TextBox& box = form.Add<TextBox>(name);
  // Locked, so the person cannot edit the path.
  box.SetLocked(true);
  box.SetTabIndex(tab_index);
  // The box stretches from kFieldLeft to the right margin.
  box.Move(kFieldLeft, top, kWindowWidth - kFieldLeft - kMargin, 315);
  return box;
}

}  // namespace

std::string HistoryLine(const OrderSummary& order) {
  const std::string borrower = order.borrower.empty() ? "(no borrower named)" : order.borrower;
  return fmt::format("{}  {} - {}", TimeOfDay(order.first_ms), borrower, order.state);
}

// Form is built from ports.host before ports_ takes ports by move. The control members are
// initialised in their declared order, which matches this list.
HistoryWindow::HistoryWindow(HistoryPorts ports)
    : Form("frmHistory", ports.host.Loop()),
      ports_(std::move(ports)),
      lblTrouble_(AddLabel(*this, "lblTrouble", "", kMargin, kMargin, kInner, 2400)),
      txtBorrower_(Add<TextBox>("txtBorrower")),
      lstOrders_(Add<ListBox>("lstOrders")),
      lblDetail_(AddLabel(*this, "lblDetail", "", kMargin, 3540, kInner, 495)),
      txtFile_(AddShownPath(*this, "txtFile", 2, 4110)),
      txtLosFile_(AddShownPath(*this, "txtLosFile", 3, 4530)),
      btnPrint_(Add<Button>("btnPrint")),
      btnClose_(Add<Button>("btnClose")),
      tmrRefresh_(Add<Timer>("tmrRefresh")) {
  SetCaption(kHistoryCaption);
  Move(0, 0, kWindowWidth, 5880);
  // Hidden until ShowTrouble reports an unreadable history.
  lblTrouble_.SetVisible(false);
  lblTrouble_.SetForeColor(kColorRed);

  AddLabel(*this, "lblBorrower", "Borrower:", kMargin, 165, kFieldLeft - kMargin - 60);
  txtBorrower_.SetTabIndex(0);
  txtBorrower_.SetToolTipText("Part of the borrower's name");
  txtBorrower_.Move(kFieldLeft, 120, 3600, 315);
  txtBorrower_.OnChange([this] { txtBorrower_Change(); });

  AddLabel(*this, "lblOrders", "Today's orders:", kMargin, 600, kInner);
  lstOrders_.SetTabIndex(1);
  lstOrders_.Move(kMargin, 885, kInner, 2520);
  lstOrders_.OnClick([this] { lstOrders_Click(); });

  AddLabel(*this, "lblFile", "Report file:", kMargin, 4140, kFieldLeft - kMargin - 60);
  AddLabel(*this, "lblLosFile", "Windows path:", kMargin, 4560, kFieldLeft - kMargin - 60);

  btnPrint_.SetCaption("Print Again");
  btnPrint_.SetTabIndex(4);
  btnPrint_.Move(kWindowWidth - 2 * 1335 - kMargin, 5040, 1215, 375);
  // Print Again is offered only when the opener supplied print_again.
  btnPrint_.SetVisible(static_cast<bool>(ports_.print_again));
  btnPrint_.OnClick([this] { btnPrint_Click(); });
  btnClose_.SetCaption("Close");
  btnClose_.SetCancel(true);
  btnClose_.SetTabIndex(5);
  btnClose_.Move(kWindowWidth - 1215 - kMargin - 60, 5040, 1215, 375);
  btnClose_.OnClick([this] { Unload(); });
  tmrRefresh_.SetInterval(kRefreshMs);
  tmrRefresh_.OnTimer([this] { tmrRefresh_Timer(); });

  // The first read comes last, because ShowSelected and ShowTrouble both touch controls made
  // above.
  Refill();
}

std::optional<std::vector<OrderSummary>> HistoryWindow::Read() {
  std::string error;
  std::vector<OrderSummary> orders =
      ports_.journal.Orders(StartOfToday(ports_.clock), txtBorrower_.Text(), &error);
  // A non-empty error wins even if some orders came back, and the listing is then left as it was.
  if (!error.empty()) {
    ShowTrouble(error);
    return std::nullopt;
  }
  return orders;
}

void HistoryWindow::Refill() {
  if (auto orders = Read()) List(std::move(*orders));
}

void HistoryWindow::tmrRefresh_Timer() {
  // Other pages and agents write to the same history: what they did shows without asking,
  // and a listing that did not change is left as the person has it.
  auto orders = Read();
  if (orders && !SameSteps(*orders, orders_)) List(std::move(*orders));
}

void HistoryWindow::List(std::vector<OrderSummary> orders) {
  // The selected order's id is taken before orders_ is replaced, because the list index refers to
  // the old listing.
  const std::string selected =
      lstOrders_.ListIndex() >= 0 && static_cast<size_t>(lstOrders_.ListIndex()) < orders_.size()
          ? orders_[static_cast<size_t>(lstOrders_.ListIndex())].id
          : std::string();
  orders_ = std::move(orders);
  lstOrders_.Clear();
  // When the previous selection is gone, the first order is selected instead. When nothing is
  // listed, no index is set and ShowSelected shows the empty-listing text.
  int keep = 0;
  for (size_t i = 0; i < orders_.size(); ++i) {
    lstOrders_.AddItem(HistoryLine(orders_[i]));
    if (orders_[i].id == selected) keep = static_cast<int>(i);
  }
  if (!orders_.empty()) {
    lstOrders_.SetListIndex(keep);
  }
  ShowSelected();
}

void HistoryWindow::ShowTrouble(const std::string& error) {
  // The file's own errors say what to put right; the window adds what comes after.
  std::string why = error;
  while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
  lblTrouble_.SetCaption("The order history could not be opened: " + why +
                         ". Once that is put right, restart Tarnwick. Orders and reports go "
                         "on meanwhile; only their history is not kept.");
  lblTrouble_.SetVisible(true);
  // The timer stops so the unreadable history is not read again every two seconds.
  tmrRefresh_.SetEnabled(false);
  // Only the trouble text and Close remain visible, so no control is left working on a history
  // that could not be read.
  for (Control* control : Controls()) {
    if (control != &lblTrouble_ && control != &btnClose_) control->SetVisible(false);
  }
}

void HistoryWindow::txtBorrower_Change() {
  Refill();
}

void HistoryWindow::lstOrders_Click() {
  ShowSelected();
}

void HistoryWindow::ShowSelected() {
  const int index = lstOrders_.ListIndex();
  // No valid selection covers both an empty listing and a filter that matched nothing; the text
  // says which of the two it is.
  if (index < 0 || static_cast<size_t>(index) >= orders_.size()) {
    lblDetail_.SetCaption(txtBorrower_.Text().empty()
                              ? kNoOrdersTodayText
                              : "No order of today has a borrower whose name holds \"" +
                                    txtBorrower_.Text() + "\".");
    txtFile_.SetText("");
    txtLosFile_.SetText("");
    btnPrint_.SetEnabled(false);
    return;
  }
  const OrderSummary& order = orders_[static_cast<size_t>(index)];
  lblDetail_.SetCaption(Detail(order));
  const bool file = !order.report_file.empty() || !order.report_host_file.empty();
  // The box shows the host path whenever either path is known, and otherwise says that no report
  // has come back.
  txtFile_.SetText(file ? order.report_host_file : "No report has come back yet.");
  txtLosFile_.SetText(order.report_file);
  // A report page address alone is enough to print again, even without a file.
  btnPrint_.SetEnabled(file || !order.report_address.empty());
}

void HistoryWindow::btnPrint_Click() {
  const int index = lstOrders_.ListIndex();
  if (!ports_.print_again || index < 0 || static_cast<size_t>(index) >= orders_.size()) return;
  // The order is a copy rather than a reference into orders_, which List replaces.
  const OrderSummary order = orders_[static_cast<size_t>(index)];
  // The button stays disabled until Refill runs ShowSelected again.
  btnPrint_.SetEnabled(false);
  ports_.print_again(order);
  // The reread shows the step that print_again wrote to the history.
  Refill();
}

}  // namespace tarnwick
