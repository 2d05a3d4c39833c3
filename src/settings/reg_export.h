// Settings export: every carried section of the store as a registry-editor file, written
// where the person chooses.
#pragma once

#include <string>
#include <vector>

#include "platform/host_fs.h"
#include "settings/reg_import.h"
#include "settings/settings_store.h"
#include "ui/host.h"

namespace tarnwick {

inline constexpr const char* kNoSettingsToExportText =
    "No Settings have been saved yet.  Cannot export setup information";

// The file's text (UTF-8, lines ending in CR LF) and how many values it holds.
struct RegFileText {
  std::string text;
  int value_count = 0;
};

// The settings as a registry-editor file: the header, the program's key, then each section
// that holds values (in the store's order, workstation-only sections left out) with its
// values as "name"="text", backslash and double quote escaped. A value holding a line break
// is written as hex(1): (its UTF-16LE bytes), the only form in which such a value survives.
RegFileText WriteRegFile(SettingsStore& store);
// The same of a list of values (as an import reads them), by section in the order they come.
RegFileText WriteRegFile(const std::vector<RegFileValue>& values);

// The bytes to save: Windows-1252 when every character has a form there (what the
// registry editor and older workstations read most readily), else UTF-16LE with a
// byte-order mark, so that no character is lost.
std::string EncodeRegFile(const std::string& text);

// The options dialog's "Export Settings": the file text, the save dialog (again after a No
// to the overwrite question), the write and the "Settings saved" message. Cancelling the
// dialog ends it quietly; a file that cannot be written is said, and the store is untouched.
void ExportSettings(Host& host, const HostFiles& files, SettingsStore& store);

}  // namespace tarnwick
