// The order journal: steps written as they are done, orders told from their steps, and a
// report tied to the order it answers.
#include "control/order_journal.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <random>

#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

namespace step = journal_step;

// How far back a report looks for the order it answers.
constexpr std::int64_t kReportLookBackMs = std::int64_t{45} * 24 * 60 * 60 * 1000;
// One day in milliseconds; Open multiplies it by keep_days, so 90 days cuts off 7,776,000,000 ms
// before now.
constexpr std::int64_t kDayMs = std::int64_t{24} * 60 * 60 * 1000;

// True when any row of the order carries the step `name`. OrderForReport uses it to find orders
// that were sent but have no report received yet.
bool HasStep(const OrderSummary& order, std::string_view name) {
  return std::any_of(order.steps.begin(), order.steps.end(),
                     [&](const JournalRow& row) { return row.step == name; });
}

// Moves the order's state on by one step.
void Apply(OrderSummary& order, const JournalRow& row) {
  // Borrower and LOS come from the first row that carries them and are never replaced. Product
  // takes the latest non-empty value.
  if (order.borrower.empty()) order.borrower = row.borrower;
  if (order.los.empty()) order.los = row.los;
  if (!row.product.empty()) order.product = row.product;
  const std::string& name = row.step;
  if (name == step::kTakenUp) {
    // A "taken up" row sets the state only when there is none yet, so it never winds a later state
    // back.
    if (order.state.empty()) order.state = "taken up";
  } else if (name == step::kSent) {
    order.state = "sent";
    order.detail.clear();
  } else if (name == step::kRefused) {
    order.state = "refused";
    order.detail = row.detail;
  } else if (name == step::kReceived) {
    order.state = "report back";
  } else if (name == step::kWritten) {
    order.state = "report back";
    order.report_file = row.file;
    order.report_host_file = row.host_file;
  } else if (name == step::kImportStarted) {
    // Point's import takes over from here; an X12 LOS's program says how it ended.
    order.state = "imported";
  } else if (name == step::kImportEnded) {
    // A row with no number counts as exit status 0, which is success.
    if (row.number.value_or(0) == 0) {
      // Point's import may end after the report was printed, or failed to print.
      if (order.state != "printed" && order.state != "failed") {
        order.state = "imported";
        order.detail.clear();
      }
    } else {
      order.state = "failed";
      order.detail = fmt::format("the import program ended with status {}", *row.number);
    }
  } else if (name == step::kImportFailed) {
    order.state = "failed";
    order.detail = row.detail;
  } else if (name == step::kReportPage) {
    order.report_address = row.address;
  } else if (name == step::kPrinted) {
    order.state = "printed";
    order.detail.clear();
    if (!row.address.empty()) order.report_address = row.address;
  } else if (name == step::kPrintFailed) {
    order.state = "failed";
    order.detail = row.detail;
  } else if (name == step::kOpened) {
    // An opened row fills the address only when no report page or printed row gave one.
    if (!row.address.empty() && order.report_address.empty()) order.report_address = row.address;
  }
}

// Case-insensitive substring test, made by lowering both sides.
bool Contains(std::string_view text, std::string_view part) {
  return Lower(text).find(Lower(part)) != std::string::npos;
}

}  // namespace

std::int64_t EpochMs(const WallClock& clock) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now().time_since_epoch())
      .count();
}

// Rows are grouped by order id in the order they come. `index` maps each id to its place in
// `orders`, so first_ms is the at_ms of the first row seen for that order. last_ms is the largest
// at_ms among its rows.
std::vector<OrderSummary> FoldOrders(const std::vector<JournalRow>& rows,
                                     std::string_view borrower_filter) {
  std::vector<OrderSummary> orders;
  std::map<std::string, size_t, std::less<>> index;
  for (const JournalRow& row : rows) {
    // try_emplace inserts only for an id not seen before; `added` tells when a new summary must be
    // made.
    auto [at, added] = index.try_emplace(row.order, orders.size());
    if (added) {
      orders.emplace_back();
      orders.back().id = row.order;
      orders.back().first_ms = row.at_ms;
    }
    OrderSummary& order = orders[at->second];
    order.last_ms = std::max(order.last_ms, row.at_ms);
    order.steps.push_back(row);
    Apply(order, row);
  }
  if (!borrower_filter.empty()) {
    std::erase_if(orders, [&](const OrderSummary& order) {
      return !Contains(order.borrower, borrower_filter);
    });
  }
  // Newest first; orders taken up in the same millisecond in the order they were written.
  std::stable_sort(orders.begin(), orders.end(), [](const OrderSummary& a, const OrderSummary& b) {
    if (a.first_ms != b.first_ms) return a.first_ms > b.first_ms;
    // On a first_ms tie, the order whose first row has the larger row id comes first.
    return a.steps.front().id > b.steps.front().id;
  });
  return orders;
}

// Works under the lock. It clears open_error_ but not trouble_. An invalid-format error gets one
// retry on a fresh file; any other error, or a second failure, leaves file_ empty and records why.
std::string OrderJournal::Open(const std::filesystem::path& file, int keep_days) {
  std::lock_guard lock(mutex_);
  path_ = file;
  open_error_.clear();
  try {
    try {
      file_ = OpenJournalFile(file, true);
    } catch (const ControlError& error) {
      if (error.Number() != kErrInvalidFileFormat) throw;
      // A damaged journal is kept for whoever wants to look, and a new one begun.
      std::filesystem::path aside = file;
      aside += ".damaged";
      std::error_code ignored;
      // The rename and removals report errors through `ignored` rather than throwing. If the
      // rename fails, the retry opens the same file and its failure reaches the outer catch.
      std::filesystem::rename(file, aside, ignored);
      for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file;
        side += suffix;
        std::filesystem::remove(side, ignored);
      }
      file_ = OpenJournalFile(file, true);
      Trouble(fmt::format("{} It was moved aside as {} and a new history begun.",
                          error.Description(), aside.string()));
    }
    // A keep_days of zero or less prunes nothing.
    if (keep_days > 0) file_->PruneBefore(EpochMs(clock_) - keep_days * kDayMs);
  } catch (const std::exception& error) {
    file_.reset();
    open_error_ = error.what();
    Trouble(fmt::format("The order history is not kept: {}", error.what()));
  }
  // Trouble keeps only the first text ever given. A later Open therefore returns the earlier
  // trouble even when it met none itself.
  return trouble_;
}

bool OrderJournal::IsOpen() const {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

std::string OrderJournal::NewOrderId() const {
  // One generator per thread, seeded once from random_device. The id is the millisecond time in
  // hex, a dash, then 16 hex digits: time 255 and draw 1 give "ff-0000000000000001".
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return fmt::format("{:x}-{:016x}", EpochMs(clock_), random());
}

void OrderJournal::Record(JournalRow row) {
  std::lock_guard lock(mutex_);
  // With no open file, or a row naming no order, the step is dropped without a word.
  if (!file_ || row.order.empty()) return;
  // The time is stamped here, under the lock, so every caller's steps share one clock.
  row.at_ms = EpochMs(clock_);
  try {
    file_->Append(row);
  } catch (const std::exception& error) {
    Trouble(
        fmt::format("A step of the order history could not be written ({}); the orders and "
                    "reports go on without it.",
                    error.what()));
  }
}

std::string OrderJournal::OrderForReport(std::string_view los, std::string_view los_key,
                                         std::string_view borrower) {
  // Takes no lock itself, because Orders locks mutex_ and a second lock from this thread would
  // deadlock.
  const std::vector<OrderSummary> orders = Orders(EpochMs(clock_) - kReportLookBackMs);
  // An order is waiting when its LOS matches without regard to case, it has a sent step and it has
  // no report received step.
  auto waiting = [&](const OrderSummary& order) {
    return EqualNoCase(order.los, los) && HasStep(order, step::kSent) &&
           !HasStep(order, step::kReceived);
  };
  // Newest first: the latest order of that borrower file or name is the one answered.
  if (!los_key.empty()) {
    for (const OrderSummary& order : orders) {
      if (!waiting(order)) continue;
      for (const JournalRow& row : order.steps) {
        if (row.step == step::kTakenUp && EqualNoCase(row.los_key, los_key)) return order.id;
      }
    }
  }
  // Borrower names are compared with spaces trimmed on both sides. A blank borrower skips this
  // search.
  if (!TrimSpaces(borrower).empty()) {
    for (const OrderSummary& order : orders) {
      if (waiting(order) && EqualNoCase(TrimSpaces(order.borrower), TrimSpaces(borrower))) {
        return order.id;
      }
    }
  }
  // No waiting order matched, so the report starts an order of its own.
  return NewOrderId();
}

std::vector<OrderSummary> OrderJournal::Orders(std::int64_t since_ms,
                                               std::string_view borrower_filter,
                                               std::string* error) {
  std::vector<JournalRow> rows;
  {
    std::lock_guard lock(mutex_);
    if (error != nullptr) error->clear();
    if (!file_) {
      if (error != nullptr) {
        *error = !open_error_.empty() ? open_error_
                 : path_.empty()      ? std::string("this agent keeps no order history")
                                      : "the file " + path_.string() + " is not open";
      }
      return {};
    }
    try {
      // Only the read is done under the lock; the rows are folded after it is released.
      rows = file_->Rows(since_ms);
    } catch (const std::exception& failure) {
      Trouble(fmt::format("The order history could not be read ({}).", failure.what()));
      if (error != nullptr) *error = failure.what();
      return {};
    }
  }
  return FoldOrders(rows, borrower_filter);
}

std::string OrderJournal::TakeTrouble() {
  std::lock_guard lock(mutex_);
  // Once told, it returns "" for good. Trouble never replaces a kept text, so nothing newer could
  // be told anyway.
  if (trouble_told_ || trouble_.empty()) return "";
  trouble_told_ = true;
  return trouble_;
}

// Every caller (Open, Record, Orders) already holds mutex_.
void OrderJournal::Trouble(const std::string& text) {
  if (trouble_.empty()) trouble_ = text;
}

}  // namespace tarnwick
