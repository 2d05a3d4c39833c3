// The settings backend in a SQLite file: WAL journal, file mode 0600, schema by user_version.
#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/settings_backend.h"
#include "platform/settings_schema.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

constexpr std::string_view kRemedy = "or name another settings file with --settings";

// What DeleteSetting raises when there is nothing to delete, and SaveSetting for a nameless
// section or key.
ControlError InvalidCall() {
  return ControlError(kErrInvalidProcedureCall, "Invalid procedure call or argument",
                      kSettingsErrorSource);
}

// A prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Statement& operator=(Statement&&) = delete;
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

class SqliteSettingsBackend final : public SettingsBackend {
 public:
  SqliteSettingsBackend(std::filesystem::path file, std::chrono::milliseconds busy_timeout)
      : file_(std::move(file)), busy_timeout_(busy_timeout) {}
  ~SqliteSettingsBackend() override {
    if (depth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  SqliteSettingsBackend(const SqliteSettingsBackend&) = delete;
  SqliteSettingsBackend& operator=(const SqliteSettingsBackend&) = delete;

  std::string Get(std::string_view branch, std::string_view section, std::string_view key,
                  std::string_view default_value) override {
    if (!Open(false)) return std::string(default_value);
    Statement statement =
        Prepare("SELECT value FROM setting WHERE branch = ?1 AND section = ?2 AND name = ?3",
                {branch, section, key});
    return Step(statement) ? statement.Text(0) : std::string(default_value);
  }

  void Save(std::string_view branch, std::string_view section, std::string_view key,
            std::string_view value) override {
    if (section.empty() || key.empty()) throw InvalidCall();
    // A value saved again as it stands writes nothing: a control's load saves what it read.
    if (Open(false)) {
      Statement same = Prepare(
          "SELECT 1 FROM setting WHERE branch = ?1 AND section = ?2 AND name = ?3 AND value = ?4 "
          "COLLATE BINARY",
          {branch, section, key, value});
      if (Step(same)) return;
    }
    SettingsTransaction transaction(*this);
    Run("INSERT OR IGNORE INTO setting (branch, section) VALUES (?1, ?2)", {branch, section});
    Run("INSERT INTO setting (branch, section, name, value) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (branch, section, name) WHERE name IS NOT NULL "
        "DO UPDATE SET value = excluded.value",
        {branch, section, key, value});
    transaction.Commit();
  }

  void DeleteSection(std::string_view branch, std::string_view section) override {
    if (!Open(false)) throw InvalidCall();
    Run("DELETE FROM setting WHERE branch = ?1 AND section = ?2", {branch, section});
    if (sqlite3_changes(db_) == 0) throw InvalidCall();
  }

  void DeleteKey(std::string_view branch, std::string_view section, std::string_view key) override {
    if (!Open(false)) throw InvalidCall();
    Run("DELETE FROM setting WHERE branch = ?1 AND section = ?2 AND name = ?3",
        {branch, section, key});
    if (sqlite3_changes(db_) == 0) throw InvalidCall();
  }

  std::vector<SettingValue> GetAll(std::string_view branch, std::string_view section) override {
    std::vector<SettingValue> values;
    if (!Open(false)) return values;
    Statement statement = Prepare(
        "SELECT name, value FROM setting "
        "WHERE branch = ?1 AND section = ?2 AND name IS NOT NULL ORDER BY id",
        {branch, section});
    while (Step(statement)) values.push_back({statement.Text(0), statement.Text(1)});
    return values;
  }

  std::vector<std::string> ListSections(std::string_view branch) override {
    std::vector<std::string> sections;
    if (!Open(false)) return sections;
    // upper() rather than the NOCASE collation: the registry compares names in upper case,
    // which puts "_" after the letters, not before them.
    Statement statement = Prepare(
        "SELECT section FROM setting WHERE branch = ?1 AND name IS NULL ORDER BY upper(section)",
        {branch});
    while (Step(statement)) sections.push_back(statement.Text(0));
    return sections;
  }

  void BeginTransaction() override {
    Open(true);
    // The outermost transaction takes the write lock at once: taken later, on the first
    // write, a WAL reader whose snapshot went stale would fail without waiting.
    Exec(depth_ == 0 ? std::string("BEGIN IMMEDIATE") : fmt::format("SAVEPOINT nested_{}", depth_));
    ++depth_;
  }

  void CommitTransaction() override {
    Exec(depth_ == 1 ? std::string("COMMIT") : fmt::format("RELEASE nested_{}", depth_ - 1));
    --depth_;
  }

  void RollbackTransaction() noexcept override {
    if (depth_ == 0) return;
    --depth_;
    // A failed statement may already have ended the whole transaction.
    if (sqlite3_get_autocommit(db_)) return;
    std::string sql = depth_ == 0
                          ? std::string("ROLLBACK")
                          : fmt::format("ROLLBACK TO nested_{0}; RELEASE nested_{0}", depth_);
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

 private:
  // Opens the file, creating it (and its folder) when `create` is set. Returns false when
  // the file does not exist and was not to be created.
  bool Open(bool create) {
    if (db_) return true;
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) {
      if (!create) return false;
      CreateFile();
    }
    if (int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        rc != SQLITE_OK) {
      CloseAndFail(rc);
    }
    try {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout_.count()));
      Exec("PRAGMA journal_mode = WAL");
      Migrate();
    } catch (...) {
      sqlite3_close_v2(std::exchange(db_, nullptr));
      throw;
    }
    return true;
  }

  // Creates the missing folders (0700, as the settings hold a password) and an empty file
  // that only its owner may read (0600); SQLite gives its journal files the same mode.
  void CreateFile() {
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (std::filesystem::path folder = file_.parent_path();
         !folder.empty() && !std::filesystem::exists(folder, error);
         folder = folder.parent_path()) {
      missing.push_back(folder);
      if (folder == folder.parent_path()) break;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
      if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
        int reason = errno;
        throw ControlError(
            FileErrorNumber(reason),
            fmt::format(
                "Cannot create the folder {} for the settings file {} ({}). Make its parent "
                "folder writable, {}.",
                folder->string(), file_.string(), std::strerror(reason), kRemedy),
            kSettingsErrorSource);
      }
    }
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      int reason = errno;
      throw ControlError(FileErrorNumber(reason),
                         fmt::format("Cannot create the settings file {} ({}). Make its folder "
                                     "writable, {}.",
                                     file_.string(), std::strerror(reason), kRemedy),
                         kSettingsErrorSource);
    }
    ::close(fd);
  }

  // Brings the file's schema up to the newest step, one transaction per step, re-reading
  // the version under the write lock in case another process did the step meanwhile.
  void Migrate() {
    const int newest = static_cast<int>(kSettingsSchema.size());
    for (int version = UserVersion(); version != newest; version = UserVersion()) {
      if (version > newest) {
        throw ControlError(kErrInvalidFileFormat,
                           fmt::format("The settings file {} was written by a newer version of "
                                       "Tarnwick (schema {}, this one knows {}). Use that "
                                       "version, {}.",
                                       file_.string(), version, newest, kRemedy),
                           kSettingsErrorSource);
      }
      Exec("BEGIN IMMEDIATE");
      try {
        if (int current = UserVersion(); current < newest) {
          Exec(kSettingsSchema[static_cast<size_t>(current)]);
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
    Statement statement = Prepare("PRAGMA user_version", {});
    return Step(statement) ? sqlite3_column_int(statement.Get(), 0) : 0;
  }

  void Exec(const std::string& sql) {
    if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
      Fail(rc);
  }

  Statement Prepare(const char* sql, std::initializer_list<std::string_view> parameters) {
    Statement statement;
    if (int rc = sqlite3_prepare_v2(db_, sql, -1, statement.Out(), nullptr); rc != SQLITE_OK)
      Fail(rc);
    int index = 1;
    for (std::string_view parameter : parameters) {
      if (int rc = sqlite3_bind_text(statement.Get(), index++, parameter.data(),
                                     static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
          rc != SQLITE_OK) {
        Fail(rc);
      }
    }
    return statement;
  }

  // Steps the statement: true for a row, false when it is done.
  bool Step(Statement& statement) {
    int rc = sqlite3_step(statement.Get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(rc);
  }

  void Run(const char* sql, std::initializer_list<std::string_view> parameters) {
    Open(true);
    Statement statement = Prepare(sql, parameters);
    Step(statement);
  }

  static long FileErrorNumber(int reason) {
    return reason == EACCES || reason == EPERM || reason == EROFS ? kErrPermissionDenied
                                                                  : kErrPathFileAccess;
  }

  [[noreturn]] void CloseAndFail(int rc) {
    std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(std::exchange(db_, nullptr));
    Fail(rc, detail);
  }

  [[noreturn]] void Fail(int rc) { Fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)); }

  // Turns a SQLite failure into an error that names the file and what the user can do.
  [[noreturn]] void Fail(int rc, const std::string& detail) {
    const std::string file = file_.string();
    switch (rc & 0xff) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        throw ControlError(kErrPermissionDenied,
                           fmt::format("The settings file {} is locked by another program ({}). "
                                       "Close other Tarnwick windows that may be saving "
                                       "settings and try again, {}.",
                                       file, detail, kRemedy),
                           kSettingsErrorSource);
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        throw ControlError(kErrInvalidFileFormat,
                           fmt::format("The settings file {} is damaged or is not a settings "
                                       "file ({}). Move it aside to start with new settings, "
                                       "{}.",
                                       file, detail, kRemedy),
                           kSettingsErrorSource);
      case SQLITE_READONLY:
      case SQLITE_PERM:
      case SQLITE_AUTH:
        throw ControlError(kErrPermissionDenied,
                           fmt::format("The settings file {} cannot be written ({}). Make the "
                                       "file and its folder writable, {}.",
                                       file, detail, kRemedy),
                           kSettingsErrorSource);
      default:
        throw ControlError(kErrPathFileAccess,
                           fmt::format("The settings file {} cannot be used ({}). Check the file "
                                       "and the disk it is on, {}.",
                                       file, detail, kRemedy),
                           kSettingsErrorSource);
    }
  }

  std::filesystem::path file_;
  std::chrono::milliseconds busy_timeout_;
  sqlite3* db_ = nullptr;
  int depth_ = 0;  // open transaction scopes
};

}  // namespace

std::unique_ptr<SettingsBackend> OpenSettingsBackend(const std::filesystem::path& file,
                                                     std::chrono::milliseconds busy_timeout) {
  return std::make_unique<SqliteSettingsBackend>(file, busy_timeout);
}

}  // namespace tarnwick
