// The settings export and import commands over the settings database the options name.
#include "app/settings_command.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/durable_file.h"
#include "platform/settings_backend.h"
#include "settings/reg_export.h"
#include "settings/reg_import.h"
#include "settings/setting_text.h"
#include "settings/settings_store.h"
#include "settings/workstation_settings.h"
#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick::app {

namespace fs = std::filesystem;

// Returns 0 only when at least one value was written. Any failure, including a store with no
// values, returns 1 with the reason on err and nothing on out.
int ExportSettingsFile(const fs::path& file, std::ostream& out, std::ostream& err) {
  try {
    const fs::path database = ResolveSettingsPath("");
    SettingsStore store(OpenSettingsBackend(database));
    const RegFileText text = WriteRegFile(store);
    // A store with no values is refused before the file is written, so an existing file at that
    // path is not replaced by an empty export.
    if (text.value_count == 0) {
      err << "tarnwick: " << kNoSettingsToExportText << " (read " << database.string() << ")\n";
      return 1;
    }
    WriteFileDurably(file, EncodeRegFile(text.text));
    out << "Settings saved: " << file.string() << " (" << text.value_count
        << (text.value_count == 1 ? " value" : " values") << " read from " << database.string()
        << ")\n";
    return 0;
  } catch (const std::system_error& e) {
    err << "tarnwick: the settings were not exported: " << e.what()
        << "; check that the folder exists and may be written\n";
  } catch (const std::exception& e) {
    err << "tarnwick: the settings were not exported: " << e.what() << "\n";
  }
  return 1;
}

namespace {

// Whether a value of the file names an install folder, or which LOS's section of LOS.ini is
// read there: a user's (section "InstallDir" or "UseCustomDir", keyed by user), the
// workstation default's ("UserDefaults"), or the current LOS ("LOS"/"default").
bool MovesInstallFolder(const RegFileValue& value) {
  // Case is ignored. Section "InstallDir" with any key matches by section. Section "UserDefaults"
  // with key "UseCustomDir" or "InstallDir" matches by key.
  for (const char* name : {"InstallDir", "UseCustomDir"}) {
    if (EqualNoCase(value.section, name)) return true;
    if (EqualNoCase(value.section, "UserDefaults") && EqualNoCase(value.key, name)) return true;
  }
  return (EqualNoCase(value.section, "LOS") && EqualNoCase(value.key, "default")) ||
         (EqualNoCase(value.section, "UserDefaults") && EqualNoCase(value.key, "LOS"));
}

// The setting names a file locks (section "Locked", value True).
std::vector<std::string> LockedNames(const RegFileContent& content) {
  std::vector<std::string> names;
  for (const RegFileValue& value : content.values) {
    // A Locked value that does not read as a boolean counts as unlocked, because of the false
    // fallback.
    if (EqualNoCase(value.section, kLockedSection) && BooleanFromTextOr(value.value, false))
      names.push_back(value.key);
  }
  return names;
}

// The values of the file that would change where an install folder is (what the agent runs
// the LOS's programs from and reads LOS.ini from), one line each, saying from what to what.
std::vector<std::string> InstallFolderChanges(SettingsStore& store, const RegFileContent& content) {
  std::vector<std::string> changes;
  for (const RegFileValue& value : content.values) {
    if (!MovesInstallFolder(value)) continue;
    // The current value is read with a "" default, so a setting that is absent now and "" in the
    // file is no change. Values equal to the current ones are skipped, so importing the same file
    // again asks nothing.
    const std::string now = store.GetSetting(value.section, value.key, "");
    if (now == value.value) continue;
    changes.push_back("[" + value.section + "] " + value.key + " = \"" + value.value +
                      "\" (now \"" + now + "\")");
  }
  return changes;
}

// Asks on `in` whether to go on; only "y" or "yes" is a yes.
bool Confirmed(std::istream& in, std::ostream& out) {
  out << "Import it? [y/N] " << std::flush;
  std::string answer;
  // End of input, such as a closed stdin, counts as no. A run without a terminal and without --yes
  // therefore refuses rather than imports.
  if (!std::getline(in, answer)) return false;
  // Spaces and tabs around the answer are trimmed and case is ignored, so " Yes " is a yes but
  // "ye" is not.
  const std::string_view word = TrimSpacesAndTabs(answer);
  return EqualNoCase(word, "y") || EqualNoCase(word, "yes");
}

// The bytes of a settings file to import; nullopt when it cannot be read, said on `err`
// after `refused`.
std::optional<std::string> ReadSettingsFile(const fs::path& file, const std::string& refused,
                                            std::ostream& err) {
  std::error_code ec;
  // The size is checked before anything is allocated, so an oversized file is refused without
  // being read. The limit is printed shifted right by 20, which is whole MiB rounded down.
  const auto size = fs::file_size(file, ec);
  if (ec) {
    err << refused << "cannot read it (" << ec.message() << ")\n";
    return std::nullopt;
  }
  if (size > kMaxRegFileBytes) {
    err << refused << "it is larger than " << (kMaxRegFileBytes >> 20)
        << " MB, far beyond any settings file\n";
    return std::nullopt;
  }
  std::ifstream file_in(file, std::ios::binary);
  // The buffer is sized from file_size. If the file shrank since then, the short read fails the
  // stream and the file is refused.
  std::string bytes(size, '\0');
  file_in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file_in) {
    err << refused << "cannot read it\n";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

// The file is read before the store is opened, so an unreadable file leaves the store untouched.
// It is then parsed twice: ReadRegFile finds install-folder moves to compare against current
// values, and ImportSettings applies it only after the question is passed.
int ImportSettingsFile(const fs::path& file, std::istream& in, std::ostream& out, std::ostream& err,
                       bool assume_yes) {
  const std::string refused = "tarnwick: " + file.string() +
                              " was not imported, and no setting "
                              "was changed: ";
  const std::optional<std::string> read = ReadSettingsFile(file, refused, err);
  if (!read) return 1;
  const std::string& bytes = *read;
  try {
    SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
    const std::vector<std::string> changes = InstallFolderChanges(store, ReadRegFile(bytes));
    // With assume_yes, both the listing and the question are skipped.
    if (!changes.empty() && !assume_yes) {
      out << file.string()
          << " moves the install folder, where Tarnwick reads LOS.ini and starts the LOS's "
             "programs from:\n";
      for (const std::string& change : changes) out << "  " << change << "\n";
      if (!Confirmed(in, out)) {
        err << refused
            << "it moves the install folder and that was not confirmed; answer y, or give "
               "--yes after checking the folder is your own\n";
        return 1;
      }
    }
    const RegFileContent content = ImportSettings(store, bytes);
    // Each note that ImportSettings returns is printed on out, prefixed with the file name.
    for (const std::string& note : content.notes) out << file.string() << " " << note << "\n";
    out << "Imported " << content.values.size()
        << (content.values.size() == 1 ? " value" : " values") << " from " << file.string() << "\n";
    return 0;
  } catch (const RegFileError& e) {
    err << refused << e.what() << "\n";
  } catch (const std::exception& e) {
    err << refused << e.what() << "\n";
  }
  return 1;
}

// Unlike ImportSettingsFile, nothing is compared: every install-folder value in the file is
// listed. The target file is replaced as a whole by the file's values rewritten through
// WriteRegFile, not merged with what it held.
int ImportWorkstationSettingsFile(const fs::path& file, std::istream& in, std::ostream& out,
                                  std::ostream& err, bool assume_yes) {
  const std::optional<fs::path> target = WorkstationSettingsPath();
  const std::string refused = "tarnwick: " + file.string() +
                              " was not made the workstation's settings, and nothing was "
                              "changed: ";
  // Without a target path the command refuses before reading the file.
  if (!target) {
    err << refused << "no workstation settings folder is named (XDG_CONFIG_DIRS)\n";
    return 1;
  }
  const std::optional<std::string> read = ReadSettingsFile(file, refused, err);
  if (!read) return 1;
  try {
    const RegFileContent content = ReadRegFile(*read);
    // A file with no values is refused, so the workstation's settings are not replaced with
    // nothing.
    if (content.values.empty()) {
      err << refused << "it holds no setting to roll out\n";
      return 1;
    }
    std::vector<std::string> moves;
    for (const RegFileValue& value : content.values) {
      if (MovesInstallFolder(value))
        moves.push_back("[" + value.section + "] " + value.key + " = \"" + value.value + "\"");
    }
    if (!moves.empty() && !assume_yes) {
      out << file.string()
          << " names the install folder of every user of this workstation, where Tarnwick "
             "reads LOS.ini and starts the LOS's programs from:\n";
      for (const std::string& move : moves) out << "  " << move << "\n";
      if (!Confirmed(in, out)) {
        err << refused
            << "it moves the install folder and that was not confirmed; answer y, or give "
               "--yes after checking the folder is the workstation's own\n";
        return 1;
      }
    }
    const RegFileText text = WriteRegFile(content.values);
    std::error_code ec;
    // The error_code form treats an existing folder as success. A real failure is rethrown as
    // system_error so the permission check below can add the root hint.
    fs::create_directories(target->parent_path(), ec);
    if (ec) throw std::system_error(ec, "cannot make the folder " + target->parent_path().string());
    WriteFileDurably(*target, EncodeRegFile(text.text));
    // Every user of the workstation reads it; no password or login is ever in it.
    fs::permissions(*target, fs::perms(0644), ec);
    for (const std::string& note : content.notes) out << file.string() << " " << note << "\n";
    const std::vector<std::string> locked = LockedNames(content);
    out << "The workstation's settings are now " << text.value_count
        << (text.value_count == 1 ? " value" : " values") << " from " << file.string() << " ("
        << target->string() << ")";
    if (!locked.empty()) {
      out << "; locked for every user:";
      for (const std::string& name : locked) out << " " << name;
    }
    out << "\n";
    return 0;
  } catch (const std::system_error& e) {
    // Only permission denied, operation not permitted and read-only file system add the hint to
    // run as root; other system errors print just their text.
    const bool denied = e.code() == std::errc::permission_denied ||
                        e.code() == std::errc::operation_not_permitted ||
                        e.code() == std::errc::read_only_file_system;
    err << refused << e.what();
    if (denied) {
      err << "; only the workstation's administrator may change its settings: run the "
             "command as root (sudo tarnwick settings import --workstation "
          << file.string() << ")";
    }
    err << "\n";
  } catch (const std::exception& e) {
    err << refused << e.what() << "\n";
  }
  return 1;
}

}  // namespace tarnwick::app
