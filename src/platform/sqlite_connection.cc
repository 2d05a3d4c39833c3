/*
 * Wraps one SQLite connection to an existing file and turns every failing result code into the
 * ControlError that `error_for_` builds from the file, the code and SQLite's text. Open must run
 * first: it opens read-write without creating, so a missing file fails, and it turns on extended
 * result codes and a busy timeout. Statements belong to SqliteStatement, which finalizes them.
 * Prepare binds its texts to parameters 1, 2 and so on, and Step and the Bind calls throw through
 * Fail. Migrate treats user_version as an index into the schema steps and runs one step per write
 * transaction.
 */
#include "platform/sqlite_connection.h"

#include <fmt/format.h>

#include <utility>

namespace tarnwick {

// The moved-from statement keeps a null handle, so its destructor's sqlite3_finalize does nothing.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

std::string SqliteStatement::Text(int column) const {
  // A NULL column gives a null pointer and so an empty string. The length is taken after the text
  // conversion, so bytes after an embedded NUL are kept.
  const unsigned char* text = sqlite3_column_text(handle_, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(handle_, column)))
              : std::string();
}

SqliteConnection::SqliteConnection(std::filesystem::path file, ErrorFor error_for)
    : file_(std::move(file)), error_for_(error_for) {}

void SqliteConnection::Open(std::chrono::milliseconds busy_timeout) {
  // Opening an open connection does nothing, and the busy timeout stays as it was.
  if (db_) return;
  if (int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
      rc != SQLITE_OK) {
    // A failed open can still leave a handle whose message is more specific than the code's; Close
    // releases that handle before the throw.
    const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    throw error_for_(file_, rc, detail);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout.count()));
}

void SqliteConnection::Close() noexcept {
  sqlite3_close_v2(std::exchange(db_, nullptr));
}

void SqliteConnection::Exec(const std::string& sql) {
  if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    Fail(rc);
  }
}

SqliteStatement SqliteConnection::Prepare(const char* sql,
                                          std::initializer_list<std::string_view> texts) {
  SqliteStatement statement;
  // Only the first statement in `sql` is prepared. On failure the half-made statement is finalized
  // when it goes out of scope.
  if (int rc = sqlite3_prepare_v2(db_, sql, -1, statement.Out(), nullptr); rc != SQLITE_OK) {
    Fail(rc);
  }
  int index = 1;
  for (std::string_view text : texts) BindText(statement, index++, text);
  return statement;
}

void SqliteConnection::BindText(SqliteStatement& statement, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive this call.
  if (int rc = sqlite3_bind_text(statement.Get(), index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
      rc != SQLITE_OK) {
    Fail(rc);
  }
}

void SqliteConnection::BindInt64(SqliteStatement& statement, int index, std::int64_t value) {
  if (int rc = sqlite3_bind_int64(statement.Get(), index, value); rc != SQLITE_OK) Fail(rc);
}

bool SqliteConnection::Step(SqliteStatement& statement) {
  const int rc = sqlite3_step(statement.Get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code, such as a busy lock after the timeout, throws; Fail never returns.
  Fail(rc);
}

int SqliteConnection::UserVersion() {
  SqliteStatement statement = Prepare("PRAGMA user_version");
  return Step(statement) ? sqlite3_column_int(statement.Get(), 0) : 0;
}

// With 3 steps and a file at version 1, the loop runs schema[1] and then schema[2] and stops at 3.
// If another process ran a step first, the re-read finds that version, and an empty COMMIT only
// releases the lock.
void SqliteConnection::Migrate(std::span<const char* const> schema, NewerFor newer_for) {
  const int newest = static_cast<int>(schema.size());
  for (int version = UserVersion(); version != newest; version = UserVersion()) {
    if (version > newest) throw newer_for(file_, version, newest);
    Exec("BEGIN IMMEDIATE");
    try {
      if (int current = UserVersion(); current < newest) {
        Exec(schema[static_cast<size_t>(current)]);
        Exec(fmt::format("PRAGMA user_version = {}", current + 1));
      }
      Exec("COMMIT");
    } catch (...) {
      // ROLLBACK goes straight to sqlite3_exec, so a failure here cannot replace the exception
      // being rethrown.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

void SqliteConnection::Fail(int rc) {
  // Without a handle there is only SQLite's generic text for the code.
  throw error_for_(file_, rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

}  // namespace tarnwick
