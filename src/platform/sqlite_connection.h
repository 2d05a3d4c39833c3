// One SQLite connection to a file of the agent's own (the settings, the order history), with
// every failure turned into an error that names the file and says what to do.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "support/control_error.h"

namespace tarnwick {

// A prepared statement, finalized when it goes out of scope.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&&) = delete;
  ~SqliteStatement() { sqlite3_finalize(handle_); }

  sqlite3_stmt** Out() { return &handle_; }
  sqlite3_stmt* Get() const { return handle_; }
  std::string Text(int column) const;

 private:
  sqlite3_stmt* handle_ = nullptr;
};

class SqliteConnection {
 public:
  // The error a user meets when SQLite fails with `rc`; `detail` is SQLite's own text.
  using ErrorFor = ControlError (*)(const std::filesystem::path& file, int rc,
                                    const std::string& detail);
  // The error for a file whose schema `version` is past the `newest` this build knows.
  using NewerFor = ControlError (*)(const std::filesystem::path& file, int version, int newest);

  SqliteConnection(std::filesystem::path file, ErrorFor error_for);
  ~SqliteConnection() { Close(); }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens the existing file for reading and writing; a writer waits up to `busy_timeout` for
  // another connection's lock.
  void Open(std::chrono::milliseconds busy_timeout);
  void Close() noexcept;
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_; }
  const std::filesystem::path& File() const { return file_; }

  void Exec(const std::string& sql);
  SqliteStatement Prepare(const char* sql, std::initializer_list<std::string_view> texts = {});
  void BindText(SqliteStatement& statement, int index, std::string_view text);
  void BindInt64(SqliteStatement& statement, int index, std::int64_t value);
  // Steps the statement: true for a row, false when it is done.
  bool Step(SqliteStatement& statement);
  int UserVersion();
  // Brings the file's schema up to the newest step (step N takes user_version N-1 to N), one
  // transaction per step, re-reading the version under the write lock in case another
  // process did the step meanwhile.
  void Migrate(std::span<const char* const> schema, NewerFor newer_for);

  [[noreturn]] void Fail(int rc);

 private:
  std::filesystem::path file_;
  ErrorFor error_for_;
  sqlite3* db_ = nullptr;
};

}  // namespace tarnwick
