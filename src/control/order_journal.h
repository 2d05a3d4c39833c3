// The order journal: every step an order and its report take, from the LOS's export to the
// report written, imported, printed or opened, kept in the journal file beside the settings
// so the loan officer can ask "did my report come back, and where is it?" after a restart or
// a kill. A step is written once it is done. The journal never holds a card number, an expiry
// or a password: its rows have no place for them. Every control of the workstation writes
// the same journal; a journal that cannot be written never stops an order or a report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/journal_file.h"
#include "platform/wall_clock.h"

namespace tarnwick {

// The steps as the file names them.
namespace journal_step {
inline constexpr const char* kTakenUp = "taken up";          // borrower, LOS, los_key, file
inline constexpr const char* kSent = "sent";                 // product, detail: the server's text
inline constexpr const char* kRefused = "refused";           // product, detail: the server's text
inline constexpr const char* kReceived = "report received";  // detail: the spool entry
inline constexpr const char* kWritten = "report written";    // file, host_file
inline constexpr const char* kImportStarted = "import started";  // detail: the command line
inline constexpr const char* kImportEnded = "import ended";      // number: the exit status
inline constexpr const char* kImportFailed = "import failed";    // detail: why
inline constexpr const char* kReportPage = "report page";        // address: the page's link
inline constexpr const char* kPrinted = "printed";               // detail: printer, number: job
inline constexpr const char* kPrintFailed = "print failed";      // detail: why
inline constexpr const char* kOpened = "opened";                 // address
}  // namespace journal_step

// The name of the journal file in the settings file's folder.
inline constexpr const char* kJournalFileName = "history.db";
// The days an order is kept after its last step, unless agent.conf says otherwise.
inline constexpr int kDefaultHistoryDays = 90;

// One order as its steps tell it.
struct OrderSummary {
  std::string id;
  std::string borrower;
  std::string los;
  std::string product;
  std::int64_t first_ms = 0;  // its first step
  std::int64_t last_ms = 0;   // its last step
  // "taken up", "sent", "refused", "report back", "imported", "printed" or "failed".
  std::string state;
  std::string report_file;       // the report's file as the LOS names it; "" before one
  std::string report_host_file;  // the same on this machine
  std::string report_address;    // the report page's link, for printing it again
  std::string detail;            // the server's text on a refusal; what failed
  std::vector<JournalRow> steps;
};

// The orders the rows tell of, the one taken up last first. A borrower filter keeps the
// orders whose borrower holds it, without regard to case.
std::vector<OrderSummary> FoldOrders(const std::vector<JournalRow>& rows,
                                     std::string_view borrower_filter = {});

class OrderJournal {
 public:
  explicit OrderJournal(const WallClock& clock) : clock_(clock) {}
  OrderJournal(const OrderJournal&) = delete;
  OrderJournal& operator=(const OrderJournal&) = delete;

  // Opens (making) the journal file and drops the orders whose last step is more than
  // `keep_days` old. A damaged file is moved aside and a new one begun. A journal that
  // cannot be opened records nothing. Returns the trouble met, "" when none (it is told to
  // the activity log too, once: TakeTrouble).
  std::string Open(const std::filesystem::path& file, int keep_days);
  bool IsOpen() const;

  // A new order's id, unique among the workstation's controls and processes.
  std::string NewOrderId() const;
  // Writes one step done now (its at_ms is set here). Never throws: a failure is kept for
  // TakeTrouble and the order goes on.
  void Record(JournalRow row);
  // The order a report of the LOS answers: the newest sent order of the LOS with the LOS's
  // key (without regard to case), else with the borrower, that has no report yet; a new id
  // when there is none.
  std::string OrderForReport(std::string_view los, std::string_view los_key,
                             std::string_view borrower);
  // The orders with a step at or after `since_ms`, as FoldOrders gives them. With `error`,
  // why there are none to give when the journal is not open or could not be read ("" else).
  std::vector<OrderSummary> Orders(std::int64_t since_ms, std::string_view borrower_filter = {},
                                   std::string* error = nullptr);

  // What went wrong with the journal, for the activity log: given once, then "".
  std::string TakeTrouble();

 private:
  void Trouble(const std::string& text);

  const WallClock& clock_;
  mutable std::mutex mutex_;
  std::unique_ptr<JournalFile> file_;
  std::filesystem::path path_;
  std::string open_error_;  // why the last Open left the journal closed
  std::string trouble_;
  bool trouble_told_ = false;
};

// Milliseconds since the epoch of a clock's now.
std::int64_t EpochMs(const WallClock& clock);

}  // namespace tarnwick
