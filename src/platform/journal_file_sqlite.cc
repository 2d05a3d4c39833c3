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
#include "support/control_error.h"

namespace tarnwick {
namespace {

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

constexpr const char* kColumns =
    "id, at, order_id, step, borrower, los, los_key, product, file, host_file, address, detail, "
    "number";

// A prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(handle_); }

  sqlite3_stmt** Out() { return &handle_; }
  sqlite3_stmt* Get() const { return handle_; }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(handle_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(handle_, column)))
                : std::string();
  }

 private:
  sqlite3_stmt* handle_ = nullptr;
};

class SqliteJournalFile final : public JournalFile {
 public:
  SqliteJournalFile(std::filesystem::path file, std::chrono::milliseconds busy_timeout)
      : file_(std::move(file)) {
    try {
      if (int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
          rc != SQLITE_OK) {
        Fail(rc);
      }
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout.count()));
      // Each step is its own transaction, on the disk when it returns: as durable as the
      // report spool's files.
      Exec("PRAGMA journal_mode = WAL");
      Exec("PRAGMA synchronous = FULL");
      Migrate();
    } catch (...) {
      sqlite3_close_v2(db_);
      throw;
    }
  }
  ~SqliteJournalFile() override { sqlite3_close_v2(db_); }
  SqliteJournalFile(const SqliteJournalFile&) = delete;
  SqliteJournalFile& operator=(const SqliteJournalFile&) = delete;

  void Append(const JournalRow& row) override {
    Statement statement;
    Prepare(statement,
            "INSERT INTO step (at, order_id, step, borrower, los, los_key, product, file, "
            "host_file, address, detail, number) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?11, ?12)");
    sqlite3_bind_int64(statement.Get(), 1, row.at_ms);
    int index = 2;
    for (const std::string* text :
         {&row.order, &row.step, &row.borrower, &row.los, &row.los_key, &row.product, &row.file,
          &row.host_file, &row.address, &row.detail}) {
      BindText(statement, index++, *text);
    }
    if (row.number) {
      sqlite3_bind_int64(statement.Get(), index, *row.number);
    } else {
      sqlite3_bind_null(statement.Get(), index);
    }
    while (Step(statement)) {
    }
  }

  std::vector<JournalRow> Rows(std::int64_t since_ms) override {
    Statement statement;
    Prepare(statement,
            fmt::format("SELECT {} FROM step WHERE order_id IN (SELECT order_id FROM step WHERE "
                        "at >= ?1) ORDER BY id",
                        kColumns)
                .c_str());
    sqlite3_bind_int64(statement.Get(), 1, since_ms);
    std::vector<JournalRow> rows;
    while (Step(statement)) {
      JournalRow row;
      row.id = sqlite3_column_int64(statement.Get(), 0);
      row.at_ms = sqlite3_column_int64(statement.Get(), 1);
      int column = 2;
      for (std::string* text :
           {&row.order, &row.step, &row.borrower, &row.los, &row.los_key, &row.product, &row.file,
            &row.host_file, &row.address, &row.detail}) {
        *text = statement.Text(column++);
      }
      if (sqlite3_column_type(statement.Get(), column) != SQLITE_NULL) {
        row.number = sqlite3_column_int64(statement.Get(), column);
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::size_t PruneBefore(std::int64_t before_ms) override {
    Statement count;
    Prepare(count,
            "SELECT count(*) FROM (SELECT order_id FROM step GROUP BY order_id HAVING max(at) < "
            "?1)");
    sqlite3_bind_int64(count.Get(), 1, before_ms);
    const std::size_t orders =
        Step(count) ? static_cast<std::size_t>(sqlite3_column_int64(count.Get(), 0)) : 0;
    if (orders == 0) return 0;
    Statement drop;
    Prepare(drop,
            "DELETE FROM step WHERE order_id IN (SELECT order_id FROM step GROUP BY order_id "
            "HAVING max(at) < ?1)");
    sqlite3_bind_int64(drop.Get(), 1, before_ms);
    while (Step(drop)) {
    }
    return orders;
  }

 private:
  // Brings the schema up to the newest step under the write lock, one step at a time.
  void Migrate() {
    const int newest = static_cast<int>(kJournalSchema.size());
    for (int version = UserVersion(); version != newest; version = UserVersion()) {
      if (version > newest) {
        throw ControlError(kErrInvalidFileFormat,
                           fmt::format("The history file {} was written by a newer version of "
                                       "Tarnwick (schema {}, this one knows {}). Use that "
                                       "version, or move the file aside to start a new history.",
                                       file_.string(), version, newest),
                           kSource);
      }
      Exec("BEGIN IMMEDIATE");
      try {
        if (int current = UserVersion(); current < newest) {
          Exec(kJournalSchema[static_cast<size_t>(current)]);
          Exec(fmt::format("PRAGMA user_version = {}", current + 1));
        }
        Exec("COMMIT");
      } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
  }

  int UserVersion() {
    Statement statement;
    Prepare(statement, "PRAGMA user_version");
    return Step(statement) ? sqlite3_column_int(statement.Get(), 0) : 0;
  }

  void Exec(const std::string& sql) {
    if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      Fail(rc);
    }
  }

  void Prepare(Statement& statement, const char* sql) {
    if (int rc = sqlite3_prepare_v2(db_, sql, -1, statement.Out(), nullptr); rc != SQLITE_OK) {
      Fail(rc);
    }
  }

  void BindText(Statement& statement, int index, const std::string& text) {
    if (int rc = sqlite3_bind_text(statement.Get(), index, text.data(),
                                   static_cast<int>(text.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK) {
      Fail(rc);
    }
  }

  // True for a row, false when done.
  bool Step(Statement& statement) {
    const int rc = sqlite3_step(statement.Get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(rc);
  }

  // Turns a SQLite failure into an error that names the file and what to do.
  [[noreturn]] void Fail(int rc) {
    const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const std::string file = file_.string();
    switch (rc & 0xff) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        throw ControlError(kErrPermissionDenied,
                           fmt::format("The history file {} is held by another program ({}); "
                                       "close it and try again.",
                                       file, detail),
                           kSource);
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        throw ControlError(kErrInvalidFileFormat,
                           fmt::format("The history file {} is damaged or is not a history file "
                                       "({}); move it aside to start a new history.",
                                       file, detail),
                           kSource);
      case SQLITE_READONLY:
      case SQLITE_PERM:
      case SQLITE_CANTOPEN:
        throw ControlError(kErrPermissionDenied,
                           fmt::format("The history file {} cannot be written ({}); make the "
                                       "file and its folder writable.",
                                       file, detail),
                           kSource);
      default:
        throw ControlError(kErrPathFileAccess,
                           fmt::format("The history file {} cannot be used ({}); check the file "
                                       "and the disk it is on.",
                                       file, detail),
                           kSource);
    }
  }

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
};

// Makes the missing folders (0700) and an empty file only its owner may read.
void CreateJournalFile(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    throw ControlError(kErrPathFileAccess,
                       fmt::format("Cannot make the folder {} for the history file ({}); make "
                                   "its parent folder writable.",
                                   file.parent_path().string(), error.message()),
                       kSource);
  }
  ::chmod(file.parent_path().c_str(), 0700);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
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
  if (!std::filesystem::exists(file, error)) {
    if (!create) return nullptr;
    CreateJournalFile(file);
  }
  return std::make_unique<SqliteJournalFile>(file, busy_timeout);
}

}  // namespace tarnwick
