// The settings backend in a SQLite file: WAL journal, file mode 0600, schema by user_version.
#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "platform/settings_backend.h"
#include "platform/settings_schema.h"
#include "platform/sqlite_connection.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

// Every file error below ends with this clause after a comma, so each message offers the same way
// out.
constexpr std::string_view kRemedy = "or name another settings file with --settings";

// What DeleteSetting raises when there is nothing to delete, and SaveSetting for a nameless
// section or key.
ControlError InvalidCall() {
  return ControlError(kErrInvalidProcedureCall, "Invalid procedure call or argument",
                      kSettingsErrorSource);
}

// Access, permission and read-only file system errors become kErrPermissionDenied; any other
// errno, such as ENOENT or ENOSPC, becomes kErrPathFileAccess.
long FileErrorNumber(int reason) {
  return reason == EACCES || reason == EPERM || reason == EROFS ? kErrPermissionDenied
                                                                : kErrPathFileAccess;
}

// Turns a SQLite failure into an error that names the file and what the user can do.
ControlError SettingsFileError(const std::filesystem::path& path, int rc,
                               const std::string& detail) {
  const std::string file = path.string();
  // The mask keeps the primary result code of an extended one, so SQLITE_BUSY_SNAPSHOT (517) is
  // handled as SQLITE_BUSY (5).
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ControlError(kErrPermissionDenied,
                          fmt::format("The settings file {} is locked by another program ({}). "
                                      "Close other Tarnwick windows that may be saving "
                                      "settings and try again, {}.",
                                      file, detail, kRemedy),
                          kSettingsErrorSource);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ControlError(kErrInvalidFileFormat,
                          fmt::format("The settings file {} is damaged or is not a settings "
                                      "file ({}). Move it aside to start with new settings, "
                                      "{}.",
                                      file, detail, kRemedy),
                          kSettingsErrorSource);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ControlError(kErrPermissionDenied,
                          fmt::format("The settings file {} cannot be written ({}). Make the "
                                      "file and its folder writable, {}.",
                                      file, detail, kRemedy),
                          kSettingsErrorSource);
    default:
      return ControlError(kErrPathFileAccess,
                          fmt::format("The settings file {} cannot be used ({}). Check the file "
                                      "and the disk it is on, {}.",
                                      file, detail, kRemedy),
                          kSettingsErrorSource);
  }
}

// This uses the same error number as a damaged file, so callers that test the number treat both
// alike, while the text tells them apart.
ControlError NewerSettingsFile(const std::filesystem::path& file, int version, int newest) {
  return ControlError(kErrInvalidFileFormat,
                      fmt::format("The settings file {} was written by a newer version of "
                                  "Tarnwick (schema {}, this one knows {}). Use that "
                                  "version, {}.",
                                  file.string(), version, newest, kRemedy),
                      kSettingsErrorSource);
}

// The file is opened lazily. Reads of a missing file give defaults or empty lists and never create
// it; only writes and transactions call Open(true). depth_ counts the open transaction scopes: the
// outermost is BEGIN IMMEDIATE and deeper ones are savepoints named by depth.
class SqliteSettingsBackend final : public SettingsBackend {
 public:
  SqliteSettingsBackend(std::filesystem::path file, std::chrono::milliseconds busy_timeout)
      : file_(std::move(file)), busy_timeout_(busy_timeout), db_(file_, SettingsFileError) {}
  ~SqliteSettingsBackend() override {
    // A transaction still open at destruction is undone whole; its result is ignored because a
    // destructor must not throw.
    if (depth_ > 0) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  SqliteSettingsBackend(const SqliteSettingsBackend&) = delete;
  SqliteSettingsBackend& operator=(const SqliteSettingsBackend&) = delete;

  std::string Get(std::string_view branch, std::string_view section, std::string_view key,
                  std::string_view default_value) override {
    if (!Open(false)) return std::string(default_value);
    SqliteStatement statement =
        db_.Prepare("SELECT value FROM setting WHERE branch = ?1 AND section = ?2 AND name = ?3",
                    {branch, section, key});
    // The unique index on (branch, section, name) allows at most one row, and the section's marker
    // row has a NULL name, which never matches name = ?3.
    return db_.Step(statement) ? statement.Text(0) : std::string(default_value);
  }

  void Save(std::string_view branch, std::string_view section, std::string_view key,
            std::string_view value) override {
    // This is checked before the file is touched, so a nameless save raises error 5 even when the
    // file could not be opened.
    if (section.empty() || key.empty()) throw InvalidCall();
    // A value saved again as it stands writes nothing: a control's load saves what it read.
    if (Open(false)) {
      // Values are compared byte by byte, so a value changed only in case, "On" to "on", is still
      // written, while names match without regard to case.
      SqliteStatement same = db_.Prepare(
          "SELECT 1 FROM setting WHERE branch = ?1 AND section = ?2 AND name = ?3 AND value = ?4 "
          "COLLATE BINARY",
          {branch, section, key, value});
      if (db_.Step(same)) return;
    }
    // Both inserts land together. Inside a caller's transaction this becomes a savepoint, and a
    // throw from either Run undoes only this save.
    SettingsTransaction transaction(*this);
    // This adds the section's marker row (NULL name and value) only when it is missing; the
    // partial unique index on (branch, section) turns a second insert into a no-op.
    Run("INSERT OR IGNORE INTO setting (branch, section) VALUES (?1, ?2)", {branch, section});
    // The conflict target repeats the WHERE of the setting_value index so SQLite can match it. An
    // existing key keeps its row, its id and its first spelling, because only value is updated.
    Run("INSERT INTO setting (branch, section, name, value) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (branch, section, name) WHERE name IS NOT NULL "
        "DO UPDATE SET value = excluded.value",
        {branch, section, key, value});
    transaction.Commit();
  }

  void DeleteSection(std::string_view branch, std::string_view section) override {
    // With no file there is nothing to delete, so this raises the same error as a missing section.
    if (!Open(false)) throw InvalidCall();
    // This removes the marker row and every value row of the section; zero changed rows means the
    // section did not exist.
    Run("DELETE FROM setting WHERE branch = ?1 AND section = ?2", {branch, section});
    if (sqlite3_changes(db_.Handle()) == 0) throw InvalidCall();
  }

  void DeleteKey(std::string_view branch, std::string_view section, std::string_view key) override {
    if (!Open(false)) throw InvalidCall();
    // The marker row's NULL name never matches, so the section survives the deletion of its last
    // value.
    Run("DELETE FROM setting WHERE branch = ?1 AND section = ?2 AND name = ?3",
        {branch, section, key});
    if (sqlite3_changes(db_.Handle()) == 0) throw InvalidCall();
  }

  std::vector<SettingValue> GetAll(std::string_view branch, std::string_view section) override {
    std::vector<SettingValue> values;
    if (!Open(false)) return values;
    // Updates keep a row's id and AUTOINCREMENT never reuses ids, so ordering by id gives
    // first-write order even after deletions.
    SqliteStatement statement = db_.Prepare(
        "SELECT name, value FROM setting "
        "WHERE branch = ?1 AND section = ?2 AND name IS NOT NULL ORDER BY id",
        {branch, section});
    while (db_.Step(statement)) values.push_back({statement.Text(0), statement.Text(1)});
    return values;
  }

  std::vector<std::string> ListSections(std::string_view branch) override {
    std::vector<std::string> sections;
    if (!Open(false)) return sections;
    // upper() rather than the NOCASE collation: the registry compares names in upper case,
    // which puts "_" after the letters, not before them.
    SqliteStatement statement = db_.Prepare(
        "SELECT section FROM setting WHERE branch = ?1 AND name IS NULL ORDER BY upper(section)",
        {branch});
    while (db_.Step(statement)) sections.push_back(statement.Text(0));
    return sections;
  }

  void BeginTransaction() override {
    // A transaction on a missing file creates it, even if nothing is written afterwards.
    Open(true);
    // The outermost transaction takes the write lock at once: taken later, on the first
    // write, a WAL reader whose snapshot went stale would fail without waiting.
    db_.Exec(depth_ == 0 ? std::string("BEGIN IMMEDIATE")
                         : fmt::format("SAVEPOINT nested_{}", depth_));
    ++depth_;
  }

  void CommitTransaction() override {
    // The first nested scope is SAVEPOINT nested_1, begun at depth 1, and is released here at
    // depth 2. If Exec throws, depth_ stays unchanged, so the rollback in SettingsTransaction's
    // destructor still undoes this level.
    db_.Exec(depth_ == 1 ? std::string("COMMIT") : fmt::format("RELEASE nested_{}", depth_ - 1));
    --depth_;
  }

  void RollbackTransaction() noexcept override {
    if (depth_ == 0) return;
    // Decrementing first makes depth_ name this level's savepoint: at depth 2 it is nested_1.
    --depth_;
    // A failed statement may already have ended the whole transaction.
    if (sqlite3_get_autocommit(db_.Handle())) return;
    std::string sql = depth_ == 0
                          ? std::string("ROLLBACK")
                          : fmt::format("ROLLBACK TO nested_{0}; RELEASE nested_{0}", depth_);
    sqlite3_exec(db_.Handle(), sql.c_str(), nullptr, nullptr, nullptr);
  }

 private:
  // Opens the file, creating it (and its folder) when `create` is set. Returns false when
  // the file does not exist and was not to be created.
  bool Open(bool create) {
    if (db_.IsOpen()) return true;
    std::error_code error;
    // An error from exists counts as a missing file: a read then gives defaults and a write tries
    // to create the file.
    if (!std::filesystem::exists(file_, error)) {
      if (!create) return false;
      CreateFile();
    }
    db_.Open(busy_timeout_);
    try {
      // If WAL mode or the schema step fails, the connection is closed before the rethrow, so the
      // next call opens the file afresh instead of using a half-prepared one.
      db_.Exec("PRAGMA journal_mode = WAL");
      db_.Migrate(kSettingsSchema, NewerSettingsFile);
    } catch (...) {
      db_.Close();
      throw;
    }
    return true;
  }

  // Creates the missing folders (0700, as the settings hold a password) and an empty file
  // that only its owner may read (0600); SQLite gives its journal files the same mode.
  void CreateFile() {
    // This walks up from the file's folder, collecting each folder that does not exist, and stops
    // at the first that does.
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (std::filesystem::path folder = file_.parent_path();
         !folder.empty() && !std::filesystem::exists(folder, error);
         folder = folder.parent_path()) {
      missing.push_back(folder);
      // A root is its own parent, so without this check the loop would never end there.
      if (folder == folder.parent_path()) break;
    }
    // Folders are made outermost first, so each parent exists before its child; EEXIST is ignored
    // because another program may have made the folder in between.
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
    // Without O_EXCL, a file created meanwhile is opened and left as it is. The mode applies only
    // to a new file, and the process umask can narrow it further.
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

  // Every write goes through here, opening or creating the file first. Step's result is not
  // checked; callers read sqlite3_changes for the effect.
  void Run(const char* sql, std::initializer_list<std::string_view> parameters) {
    Open(true);
    SqliteStatement statement = db_.Prepare(sql, parameters);
    db_.Step(statement);
  }

  std::filesystem::path file_;
  std::chrono::milliseconds busy_timeout_;
  SqliteConnection db_;
  int depth_ = 0;  // open transaction scopes
};

}  // namespace

// Nothing is opened here; the file is first touched by the first call that needs it.
std::unique_ptr<SettingsBackend> OpenSettingsBackend(const std::filesystem::path& file,
                                                     std::chrono::milliseconds busy_timeout) {
  return std::make_unique<SqliteSettingsBackend>(file, busy_timeout);
}

}  // namespace tarnwick
