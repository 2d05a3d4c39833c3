// The settings export and import commands over the settings database the options name.
#include "app/settings_command.h"

#include <fstream>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/settings_backend.h"
#include "settings/reg_export.h"
#include "settings/reg_import.h"
#include "settings/settings_store.h"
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
    out << "Settings saved: " << file.string() << " (" << text.value_count << " values read from "
        << database.string() << ")\n";
    return 0;
  } catch (const std::system_error& e) {
    err << "tarnwick: the settings were not exported: " << e.what()
        << "; check that the folder exists and may be written\n";
  } catch (const std::exception& e) {
    err << "tarnwick: the settings were not exported: " << e.what() << "\n";
  }
  return 1;
}

int ImportSettingsFile(const fs::path& file, std::ostream& out, std::ostream& err) {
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
  std::ifstream in(file, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) {
    err << refused << "cannot read it\n";
    return 1;
  }
  try {
    SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
    const RegFileContent content = ImportSettings(store, bytes);
    for (const std::string& note : content.notes) out << file.string() << " " << note << "\n";
    out << "Imported " << content.values.size() << " values from " << file.string() << "\n";
    return 0;
  } catch (const RegFileError& e) {
    err << refused << e.what() << "\n";
  } catch (const std::exception& e) {
    err << refused << e.what() << "\n";
  }
  return 1;
}

}  // namespace tarnwick::app
