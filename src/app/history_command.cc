// The "history" command: reads the order history file and prints its orders.
#include "app/history_command.h"

#include <fmt/format.h>

#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "control/order_journal.h"
#include "platform/journal_file.h"
#include "platform/wall_clock.h"
#include "support/control_error.h"

namespace tarnwick::app {
namespace {

// Milliseconds in 24 hours. On a day the clock changes, a local day is an hour longer or shorter,
// and days_back allows for that.
constexpr std::int64_t kDayMs = std::int64_t{24} * 60 * 60 * 1000;

// Parses one to four ASCII digits, so the result is at most 9999 and cannot overflow. A sign, a
// space, any other character or "" gives nullopt.
std::optional<unsigned> Number(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// Local midnight of a calendar date; nullopt when there is no such date (2026-02-30).
std::optional<std::int64_t> LocalMidnight(int year, int month, int day) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  // -1 lets mktime work out whether daylight saving time applies at that midnight.
  fields.tm_isdst = -1;
  const std::time_t time = std::mktime(&fields);
  // mktime rolls out-of-range fields over (February 30 becomes March 2, month 0 becomes December
  // of the year before), so a date is real only when the fields come back unchanged.
  if (time == -1 || fields.tm_year != year - 1900 || fields.tm_mon != month - 1 ||
      fields.tm_mday != day) {
    return std::nullopt;
  }
  return std::int64_t{time} * 1000;
}

// "2026-12-13 10:35", local time.
std::string ShownTime(std::int64_t ms) {
  const std::tm at = LocalFieldsAt(ms);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday,
                     at.tm_hour, at.tm_min);
}

// ISO 8601 in UTC, for programs.
std::string IsoTime(std::int64_t ms) {
  // Whole seconds are truncated from ms, and the remainder is printed as milliseconds: 1500 gives
  // "1970-01-01T00:00:01.500Z".
  const std::time_t time = static_cast<std::time_t>(ms / 1000);
  std::tm at{};
  gmtime_r(&time, &at);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", at.tm_year + 1900, at.tm_mon + 1,
                     at.tm_mday, at.tm_hour, at.tm_min, at.tm_sec, ms % 1000);
}

// ordered_json keeps keys in insertion order. In each step, empty text fields and an absent number
// are left out, but the order's own fields are always written, empty or not.
nlohmann::ordered_json OrderJson(const OrderSummary& order) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const JournalRow& row : order.steps) {
    nlohmann::ordered_json step = {{"at", IsoTime(row.at_ms)}, {"step", row.step}};
    auto add = [&step](const char* name, const std::string& value) {
      if (!value.empty()) step[name] = value;
    };
    add("product", row.product);
    add("file", row.file);
    add("host_file", row.host_file);
    add("address", row.address);
    add("detail", row.detail);
    if (row.number) step["number"] = *row.number;
    steps.push_back(std::move(step));
  }
  return {{"id", order.id},
          {"borrower", order.borrower},
          {"los", order.los},
          {"product", order.product},
          {"state", order.state},
          {"first", IsoTime(order.first_ms)},
          {"last", IsoTime(order.last_ms)},
          {"report_file", order.report_file},
          {"report_host_file", order.report_host_file},
          {"report_page", order.report_address},
          {"detail", order.detail},
          {"steps", std::move(steps)}};
}

// The header is one of the lines too, so the borrower and state widths cover it. The two time
// columns are fixed at 16, the length of a ShownTime string.
void PrintTable(const std::vector<OrderSummary>& orders, std::ostream& out) {
  struct Line {
    std::string taken, borrower, state, last, report;
  };
  std::vector<Line> lines;
  lines.push_back({"TAKEN UP", "BORROWER", "STATE", "LAST STEP", "REPORT"});
  for (const OrderSummary& order : orders) {
    // The report column prefers the host's path, then the local one. When neither exists it shows
    // the detail, but only for orders not in state "sent".
    std::string report =
        !order.report_host_file.empty() ? order.report_host_file : order.report_file;
    if (report.empty() && !order.detail.empty() && order.state != "sent") report = order.detail;
    lines.push_back({ShownTime(order.first_ms), order.borrower.empty() ? "-" : order.borrower,
                     order.state, ShownTime(order.last_ms), report});
  }
  size_t borrower = 0;
  size_t state = 0;
  for (const Line& line : lines) {
    borrower = std::max(borrower, line.borrower.size());
    state = std::max(state, line.state.size());
  }
  for (const Line& line : lines) {
    // Width example: borrowers "Ann Lee" and "-" with the header "BORROWER" give a width of 8, so
    // each name is padded to 8.
    std::string text = fmt::format("{:<16}  {:<{}}  {:<{}}  {:<16}  {}", line.taken, line.borrower,
                                   borrower, line.state, state, line.last, line.report);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << "\n";
  }
}

}  // namespace

// days_back gets a count of whole days. For the date forms, month and day ranges are left to
// LocalMidnight rather than checked here.
std::optional<std::int64_t> ParseHistoryDate(std::string_view text,
                                             std::chrono::system_clock::time_point now) {
  const std::int64_t now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::tm today = LocalFieldsAt(now_ms);
  auto days_back = [&](unsigned days) -> std::optional<std::int64_t> {
    std::optional<std::int64_t> midnight =
        LocalMidnight(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    if (!midnight) return std::nullopt;
    // Calendar days back, whatever the clock changes in between.
    std::tm back = LocalFieldsAt(*midnight - std::int64_t{days} * kDayMs + kDayMs / 2);
    return LocalMidnight(back.tm_year + 1900, back.tm_mon + 1, back.tm_mday);
  };
  if (text == "today") return days_back(0);
  if (text == "yesterday") return days_back(1);
  // "7d" takes this branch. A bare "d" is too short and later matches no form, and more than four
  // digits or more than 36500 days is refused.
  if (text.size() >= 2 && text.back() == 'd') {
    if (auto days = Number(text.substr(0, text.size() - 1)); days && *days <= 36500) {
      return days_back(*days);
    }
    return std::nullopt;
  }
  // 2026-12-01
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    auto year = Number(text.substr(0, 4));
    auto month = Number(text.substr(5, 2));
    auto day = Number(text.substr(8, 2));
    // Years before 1970 are refused. Month and day only need to be digits here, since
    // LocalMidnight refuses a date that does not exist.
    if (year && month && day && *year >= 1970) {
      return LocalMidnight(static_cast<int>(*year), static_cast<int>(*month),
                           static_cast<int>(*day));
    }
    return std::nullopt;
  }
  // 12/01/2026 or 12/1/2026
  const size_t first = text.find('/');
  // npos carries through, so text without two slashes goes straight to the final nullopt.
  const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
  if (second != std::string_view::npos) {
    auto month = Number(text.substr(0, first));
    auto day = Number(text.substr(first + 1, second - first - 1));
    auto year = Number(text.substr(second + 1));
    // The year must be exactly four characters, while month and day may be one or two, as in
    // "12/1/2026". A third slash leaves a slash in the year text, which Number refuses.
    if (month && day && year && *year >= 1970 && text.size() - second - 1 == 4) {
      return LocalMidnight(static_cast<int>(*year), static_cast<int>(*month),
                           static_cast<int>(*day));
    }
  }
  return std::nullopt;
}

int PrintHistory(const HistoryOptions& options, const std::filesystem::path& journal,
                 std::chrono::system_clock::time_point now, std::ostream& out, std::ostream& err) {
  // 0 asks for rows from the epoch on, which is every row kept.
  std::int64_t since = 0;
  if (!options.since.empty()) {
    std::optional<std::int64_t> parsed = ParseHistoryDate(options.since, now);
    if (!parsed) {
      err << "tarnwick history: --since \"" << options.since
          << "\" is not a date; write it as 2026-12-01, 12/01/2026, today, yesterday or 7d "
             "(seven days back)\n";
      return 2;
    }
    since = *parsed;
  }
  std::vector<OrderSummary> orders;
  try {
    // Only read: a workstation that never ran the agent has no history yet.
    if (std::unique_ptr<JournalFile> file = OpenJournalFile(journal, false)) {
      orders = FoldOrders(file->Rows(since), options.borrower);
    }
  } catch (const ControlError& error) {
    err << "tarnwick history: " << error.Description() << "\n";
    return 1;
  }
  // JSON output never prints the "no orders" message: an empty history gives "[]".
  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const OrderSummary& order : orders) list.push_back(OrderJson(order));
    out << list.dump(2) << "\n";
    return 0;
  }
  if (orders.empty()) {
    // With no filters the history itself is empty, so the message names the file; otherwise it
    // only says the filters matched nothing.
    out << (options.since.empty() && options.borrower.empty()
                ? "No orders yet: the history (" + journal.string() +
                      ") fills as the agent takes orders up from the LOS.\n"
                : std::string("No orders match.\n"));
    return 0;
  }
  PrintTable(orders, out);
  return 0;
}

}  // namespace tarnwick::app
