// The settings export and import commands over the settings database the options name.
#include "app/settings_command.h"

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/durable_file.h"
#include "platform/settings_backend.h"
#include "settings/reg_export.h"
#include "settings/reg_import.h"
#include "settings/settings_store.h"
#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick::app {

namespace fs = std::filesystem;

int ExportSettingsFile(const fs::path& file, std::ostream& out, std::ostream& err) {
  try {
    const fs::path database = ResolveSettingsPath("");
    SettingsStore store(OpenSettingsBackend(database));
    const RegFileText text = WriteRegFile(store);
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
  for (const char* name : {"InstallDir", "UseCustomDir"}) {
    if (EqualNoCase(value.section, name)) return true;
    if (EqualNoCase(value.section, "UserDefaults") && EqualNoCase(value.key, name)) return true;
  }
  return (EqualNoCase(value.section, "LOS") && EqualNoCase(value.key, "default")) ||
         (EqualNoCase(value.section, "UserDefaults") && EqualNoCase(value.key, "LOS"));
}

// The values of the file that would change where an install folder is (what the agent runs
// the LOS's programs from and reads LOS.ini from), one line each, saying from what to what.
std::vector<std::string> InstallFolderChanges(SettingsStore& store, const RegFileContent& content) {
  std::vector<std::string> changes;
  for (const RegFileValue& value : content.values) {
    if (!MovesInstallFolder(value)) continue;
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
  if (!std::getline(in, answer)) return false;
  const std::string_view word = TrimSpacesAndTabs(answer);
  return EqualNoCase(word, "y") || EqualNoCase(word, "yes");
}

}  // namespace

int ImportSettingsFile(const fs::path& file, std::istream& in, std::ostream& out, std::ostream& err,
                       bool assume_yes) {
  const std::string refused = "tarnwick: " + file.string() +
                              " was not imported, and no setting "
                              "was changed: ";
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) {
    err << refused << "cannot read it (" << ec.message() << ")\n";
    return 1;
  }
  if (size > kMaxRegFileBytes) {
    err << refused << "it is larger than " << (kMaxRegFileBytes >> 20)
        << " MB, far beyond any settings file\n";
    return 1;
  }
  std::ifstream file_in(file, std::ios::binary);
  std::string bytes(size, '\0');
  file_in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file_in) {
    err << refused << "cannot read it\n";
    return 1;
  }
  try {
    SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
    const std::vector<std::string> changes = InstallFolderChanges(store, ReadRegFile(bytes));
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

}  // namespace tarnwick::app
