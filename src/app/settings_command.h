// `tarnwick settings export|import FILE`: the workstation's settings carried as a
// registry-editor file.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>

namespace tarnwick::app {

// Writes the settings to the file (replacing it); 0 on success, else 1 with the reason on
// `err`.
int ExportSettingsFile(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
// Reads the file into the settings, all or nothing; notes on what it left aside go to
// `out`. 0 on success, else 1 with the reason (and line) on `err`, the settings unchanged.
// A file that would move an install folder (the folder the LOS's programs run from) says so
// on `out` and is imported only when the person answers yes on `in`, or with `assume_yes`.
int ImportSettingsFile(const std::filesystem::path& file, std::istream& in, std::ostream& out,
                       std::ostream& err, bool assume_yes = false);
// Makes the file's values the workstation's settings (workstation.reg in the workstation's
// settings folder, in place of any before), for every user of the desk: defaults under each
// user's own values, and the settings its section "Locked" names fixed. Asks as
// ImportSettingsFile when it names an install folder. 0 on success, else 1 with the reason
// on `err` (one who may not write the folder is told that only an administrator may).
int ImportWorkstationSettingsFile(const std::filesystem::path& file, std::istream& in,
                                  std::ostream& out, std::ostream& err, bool assume_yes = false);

}  // namespace tarnwick::app
