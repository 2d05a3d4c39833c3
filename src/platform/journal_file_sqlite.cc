// The journal file in SQLite: WAL, synchronous FULL, schema by user_version.
#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/journal_file.h"
#include "platform/sqlite_connection.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

// Passed as the source of every ControlError made in this file.
constexpr const char* kSource = "Tarnwick";

// Step N brings a file from user_version N-1 to N; a shipped step is never edited.
constexpr std::array<const char*, 1> kJournalSchema = {
    // 1: one row per step; an order is the rows of its id.
    R"sql(
CREATE TABLE step (
  id        INTEGER PRIMARY KEY AUTOINCREMENT,
  at        INTEGER NOT NULL,
  order_id  TEXT NOT NULL,
  step      TEXT NOT NULL,
  borrower  TEXT NOT NULL DEFAULT '',
  los       TEXT NOT NULL DEFAULT '',
  los_key   TEXT NOT NULL DEFAULT '',
  product   TEXT NOT NULL DEFAULT '',
  file      TEXT NOT NULL DEFAULT '',
  host_file TEXT NOT NULL DEFAULT '',
  address   TEXT NOT NULL DEFAULT '',
  detail    TEXT NOT NULL DEFAULT '',
  number    INTEGER
);
CREATE INDEX step_order ON step (order_id);
CREATE INDEX step_at ON step (at);
)sql",
};

// This order fixes the column numbers that Rows reads: id is 0, at is 1, the ten texts are 2
// through 11, and number is 12.
constexpr const char* kColumns =
    "id, at, order_id, step, borrower, los, los_key, product, file, host_file, address, detail, "
    "number";

// Turns a SQLite failure into an error that names the file and what to do.
ControlError JournalFileError(const std::filesystem::path& path, int rc,
                              const std::string& detail) {
  const std::string file = path.string();
  // Masking with 0xff turns an extended SQLite code into its primary code, so
  // SQLITE_BUSY_SNAPSHOT, for example, is handled as SQLITE_BUSY.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ControlError(kErrPermissionDenied,
                          fmt::format("The history file {} is held by another program ({}); "
                                      "close it and try again.",
                                      file, detail),
                          kSource);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ControlError(kErrInvalidFileFormat,
                          fmt::format("The history file {} is damaged or is not a history file "
                                      "({}); move it aside to start a new history.",
                                      file, detail),
                          kSource);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return ControlError(kErrPermissionDenied,
                          fmt::format("The history file {} cannot be written ({}); make the "
                                      "file and its folder writable.",
                                      file, detail),
                          kSource);
    default:
      return ControlError(kErrPathFileAccess,
                          fmt::format("The history file {} cannot be used ({}); check the file "
                                      "and the disk it is on.",
                                      file, detail),
                          kSource);
  }
}

// Used when the file's schema version is beyond the steps in kJournalSchema; both numbers go into
// the message.
ControlError NewerJournalFile(const std::filesystem::path& file, int version, int newest) {
  return ControlError(kErrInvalidFileFormat,
                      fmt::format("The history file {} was written by a newer version of "
                                  "Tarnwick (schema {}, this one knows {}). Use that "
                                  "version, or move the file aside to start a new history.",
                                  file.string(), version, newest),
                      kSource);
}

class SqliteJournalFile final : public JournalFile {
 public:
  SqliteJournalFile(std::filesystem::path file, std::chrono::milliseconds busy_timeout)
      : db_(std::move(file), JournalFileError) {
    db_.Open(busy_timeout);
    // Each step is its own transaction, on the disk when it returns: as durable as the
    // report spool's files.
    db_.Exec("PRAGMA journal_mode = WAL");
    db_.Exec("PRAGMA synchronous = FULL");
    db_.Migrate(kJournalSchema, NewerJournalFile);
  }
  // Copying is deleted so that each connection has exactly one owner.
  SqliteJournalFile(const SqliteJournalFile&) = delete;
  SqliteJournalFile& operator=(const SqliteJournalFile&) = delete;

  void Append(const JournalRow& row) override {
    SqliteStatement statement = db_.Prepare(
        "INSERT INTO step (at, order_id, step, borrower, los, los_key, product, file, "
        "host_file, address, detail, number) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11, ?12)");
    // The id is not bound; AUTOINCREMENT assigns it, in the order rows are written.
    db_.BindInt64(statement, 1, row.at_ms);
    // The ten texts bind to ?2 through ?11 in the INSERT's column order, so index is 12 after the
    // loop and number takes ?12. Reordering one list means changing the other as well.
    int index = 2;
    for (const std::string* text :
         {&row.order, &row.step, &row.borrower, &row.los, &row.los_key, &row.product, &row.file,
          &row.host_file, &row.address, &row.detail}) {
      db_.BindText(statement, index++, *text);
    }
    if (row.number) {
      db_.BindInt64(statement, index, *row.number);
    } else {
      // A missing number is stored as SQL NULL, which Rows reads back as an empty optional.
      sqlite3_bind_null(statement.Get(), index);
    }
    // An INSERT yields no rows, so this loop only steps the statement to its end.
    while (db_.Step(statement)) {
    }
  }

  std::vector<JournalRow> Rows(std::int64_t since_ms) override {
    // Selects whole orders. The subquery picks any order with a step at or after since_ms, and the
    // outer query returns all of that order's steps, older ones included. For an order with steps
    // at 100 and 300, since_ms 200 returns both steps.
    const std::string select = fmt::format(
        "SELECT {} FROM step WHERE order_id IN (SELECT order_id FROM step WHERE "
        "at >= ?1) ORDER BY id",
        kColumns);
    SqliteStatement statement = db_.Prepare(select.c_str());
    db_.BindInt64(statement, 1, since_ms);
    std::vector<JournalRow> rows;
    while (db_.Step(statement)) {
      JournalRow row;
      row.id = sqlite3_column_int64(statement.Get(), 0);
      row.at_ms = sqlite3_column_int64(statement.Get(), 1);
      int column = 2;
      for (std::string* text :
           {&row.order, &row.step, &row.borrower, &row.los, &row.los_key, &row.product, &row.file,
            &row.host_file, &row.address, &row.detail}) {
        *text = statement.Text(column++);
      }
      // Column 12 comes after the ten texts; only a non-NULL value sets number.
      if (sqlite3_column_type(statement.Get(), column) != SQLITE_NULL) {
        row.number = sqlite3_column_int64(statement.Get(), column);
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::size_t PruneBefore(std::int64_t before_ms) override {
    // An order counts only when its latest step is before before_ms. An order with steps at 100
    // and 300 stays when before_ms is 200.
    SqliteStatement count = db_.Prepare(
        "SELECT count(*) FROM (SELECT order_id FROM step GROUP BY order_id HAVING max(at) < "
        "?1)");
    db_.BindInt64(count, 1, before_ms);
    const std::size_t orders =
        db_.Step(count) ? static_cast<std::size_t>(sqlite3_column_int64(count.Get(), 0)) : 0;
    // When nothing qualifies, no DELETE is prepared.
    if (orders == 0) return 0;
    // Uses the same grouping and condition as the count above, applied to delete every row of
    // those orders.
    SqliteStatement drop = db_.Prepare(
        "DELETE FROM step WHERE order_id IN (SELECT order_id FROM step GROUP BY order_id "
        "HAVING max(at) < ?1)");
    db_.BindInt64(drop, 1, before_ms);
    while (db_.Step(drop)) {
    }
    return orders;
  }

 private:
  SqliteConnection db_;
};

// Makes the missing folders (0700) and an empty file only its owner may read.
void CreateJournalFile(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code form reports failure through error instead of throwing; a folder that already
  // exists is not an error.
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    throw ControlError(kErrPathFileAccess,
                       fmt::format("Cannot make the folder {} for the history file ({}); make "
                                   "its parent folder writable.",
                                   file.parent_path().string(), error.message()),
                       kSource);
  }
  ::chmod(file.parent_path().c_str(), 0700);
  // O_CREAT without O_EXCL also opens an existing file. The mode 0600 applies only when the file
  // is created, less any umask bits.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // errno is read at once, before later calls can overwrite it.
    const int reason = errno;
    throw ControlError(kErrPermissionDenied,
                       fmt::format("Cannot make the history file {} ({}); make its folder "
                                   "writable.",
                                   file.string(), std::strerror(reason)),
                       kSource);
  }
  ::close(fd);
}

}  // namespace

std::unique_ptr<JournalFile> OpenJournalFile(const std::filesystem::path& file, bool create,
                                             std::chrono::milliseconds busy_timeout) {
  std::error_code error;
  // When exists() fails it returns false with error set, so such a path is treated as missing.
  if (!std::filesystem::exists(file, error)) {
    if (!create) return nullptr;
    // The empty file made here gets its tables when SqliteJournalFile runs Migrate.
    CreateJournalFile(file);
  }
  // Each call opens a new connection. Errors raised while opening or migrating come out of this
  // call.
  return std::make_unique<SqliteJournalFile>(file, busy_timeout);
}

}  // namespace tarnwick
