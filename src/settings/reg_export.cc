// Settings export: the registry-editor text of the store and the save through the dialog.
#include "settings/reg_export.h"

#include <algorithm>

#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "platform/shown_path.h"
#include "settings/reg_file.h"
#include "support/ascii_text.h"
#include "support/control_error.h"
#include "support/utf16_text.h"
#include "support/windows_1252.h"

namespace tarnwick {

namespace {

constexpr const char* kLineEnd = "\r\n";
// The registry editor writes hex data in lower case.
constexpr char kLowerHex[] = "0123456789abcdef";

void AppendLines(std::string& buffer, std::string_view text, int count) {
  buffer += text;
  for (int i = 0; i < count; ++i) buffer += kLineEnd;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != text.npos;
}

// A name or text between double quotes, its backslashes and double quotes escaped.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// A text value as the registry's REG_SZ bytes: UTF-16LE with its terminating NUL.
std::string HexText(std::string_view text) {
  const std::string bytes = Utf8ToUtf16Le(text) + std::string(2, '\0');
  std::string out = "hex(1):";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out += kLowerHex[byte >> 4];
    out += kLowerHex[byte & 0xF];
  }
  return out;
}

// The file's start: the header and the program's key.
RegFileText StartRegFile() {
  RegFileText file;
  AppendLines(file.text, kRegFileHeader, 2);
  AppendLines(file.text, "[" + std::string(kRegBranchKey) + "]", 2);
  return file;
}

// Adds a section with its values to the file.
void AppendSection(RegFileText& file, const std::string& section,
                   const std::vector<SettingValue>& values) {
  // A section name is one key below the branch: it can hold neither "\" nor a line break.
  if (IsWorkstationOnlySection(section) || HasLineBreak(section) ||
      section.find('\\') != section.npos) {
    return;
  }
  std::string lines;
  for (const SettingValue& value : values) {
    // No form of the file can carry a value name across a line break.
    if (HasLineBreak(value.key)) continue;
    const std::string data = HasLineBreak(value.value) ? HexText(value.value) : Quoted(value.value);
    AppendLines(lines, Quoted(value.key) + "=" + data, 1);
    ++file.value_count;
  }
  if (lines.empty()) return;
  AppendLines(file.text, "[" + std::string(kRegBranchKey) + "\\" + section + "]", 1);
  file.text += lines;
  AppendLines(file.text, "", 1);
}

}  // namespace

RegFileText WriteRegFile(SettingsStore& store) {
  RegFileText file = StartRegFile();
  for (const std::string& section : store.ListSections()) {
    AppendSection(file, section, store.GetAllSettings(section));
  }
  AppendLines(file.text, "", 1);
  return file;
}

RegFileText WriteRegFile(const std::vector<RegFileValue>& values) {
  // Sections in the order they first come, each with its values in their order.
  std::vector<std::pair<std::string, std::vector<SettingValue>>> sections;
  for (const RegFileValue& value : values) {
    auto section = std::find_if(sections.begin(), sections.end(), [&](const auto& known) {
      return EqualNoCase(known.first, value.section);
    });
    if (section == sections.end()) section = sections.insert(sections.end(), {value.section, {}});
    section->second.push_back({value.key, value.value});
  }
  RegFileText file = StartRegFile();
  for (const auto& [section, section_values] : sections)
    AppendSection(file, section, section_values);
  AppendLines(file.text, "", 1);
  return file;
}

std::string EncodeRegFile(const std::string& text) {
  std::string ansi = Utf8ToWindows1252(text);
  if (Windows1252ToUtf8(ansi) == text) return ansi;
  return "\xFF\xFE" + Utf8ToUtf16Le(text);
}

void ExportSettings(Host& host, const HostFiles& files, SettingsStore& store) {
  const RegFileText file = WriteRegFile(store);
  if (file.value_count == 0) {
    host.MsgBox(kNoSettingsToExportText, kVbCritical, "Error Exporting");
    return;
  }
  FileDialogOptions options;
  options.default_ext = "reg";
  options.file_name = "Tarnwick.reg";
  options.filter = "Registry Files (*.reg)|*.reg";
  options.initial_dir = "C:\\";
  std::string path;
  for (;;) {
    path = host.SaveFileDialog(options);
    if (path.empty()) return;
    if (!FileExists(files, path)) break;
    const MsgBoxResult answer =
        host.MsgBox("That file already exists.  Would you like to overwrite it?",
                    kVbYesNo | kVbExclamation | kVbDefaultButton2, "File Exists");
    if (answer == kVbYes) break;
  }
  try {
    files.WriteFile(path, EncodeRegFile(file.text));
  } catch (const ControlError& e) {
    host.MsgBox("The settings were not exported. " + e.Description() + ".", kVbCritical,
                "Error Exporting");
    return;
  }
  host.MsgBox("Settings saved: " + WithHostPath(files, path), kVbInformation, "Success");
}

}  // namespace tarnwick
