// The journal file: an append-only table of the steps orders and reports took, in a SQLite
// file of its own (WAL, each step its own transaction, flushed before the write returns), so
// that a step once written survives a kill or a power cut. What the steps mean is the
// control's business; this file only keeps rows.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// One step as the file keeps it. Texts are "" when the step has none; `number` is the
// step's number (an exit status, a print job), none when it has none.
struct JournalRow {
  std::int64_t id = 0;     // set by the file, in the order rows were written
  std::int64_t at_ms = 0;  // when the step was done: milliseconds since the epoch
  std::string order;       // the order the step belongs to
  std::string step;        // what was done
  std::string borrower;
  std::string los;
  std::string los_key;  // the LOS's own name of the order (a borrower file, an order file)
  std::string product;
  std::string file;       // a Windows path
  std::string host_file;  // the same file on this machine
  std::string address;    // a report page's address
  std::string detail;     // the server's text, a spool entry, a printer, an error
  std::optional<std::int64_t> number;

  bool operator==(const JournalRow&) const = default;
};

// A journal file. Failures are ControlErrors that name the file and say what to do. One
// object serves one thread at a time; several objects (and processes) may share the file.
class JournalFile {
 public:
  virtual ~JournalFile() = default;

  // Writes the row in a transaction of its own; it is on the disk when this returns.
  virtual void Append(const JournalRow& row) = 0;
  // Every row of the orders that have a step at or after `since_ms`, in written order.
  virtual std::vector<JournalRow> Rows(std::int64_t since_ms) = 0;
  // Drops every row of the orders whose last step is before `before_ms`; returns how many
  // orders went.
  virtual std::size_t PruneBefore(std::int64_t before_ms) = 0;
};

// How long a write waits for another writer of the file.
inline constexpr std::chrono::milliseconds kJournalBusyTimeout{5000};

// Opens the journal at `file`. With `create`, a missing file (and its folders) is made, only
// its owner may read it; without, a missing file gives null. A file that is damaged or not a
// journal raises an error that says so.
std::unique_ptr<JournalFile> OpenJournalFile(
    const std::filesystem::path& file, bool create,
    std::chrono::milliseconds busy_timeout = kJournalBusyTimeout);

}  // namespace tarnwick
