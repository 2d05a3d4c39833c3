// Settings import: the registry-editor file read line by line, then written in one
// transaction.
#include "settings/reg_import.h"

#include <optional>

#include "settings/reg_file.h"
#include "support/ascii_text.h"
#include "support/hex_digits.h"
#include "support/utf16_text.h"
#include "support/windows_1252.h"

namespace tarnwick {

namespace {

// Registry limits on key and value names.
constexpr std::size_t kMaxSectionChars = 255;
// Both limits are checked against sizes of the decoded UTF-8 text, so they count bytes: a name of
// non-ASCII characters is refused at fewer characters than this.
constexpr std::size_t kMaxNameChars = 16383;

// Shared by notes and RegFileError, so both read "line N: reason".
std::string LineText(int line) {
  return "line " + std::to_string(line);
}

// The file's text as UTF-8, by its byte-order mark.
std::string DecodeText(std::string_view bytes) {
  // FF FE marks UTF-16LE, the form EncodeRegFile writes when Windows-1252 cannot hold every
  // character; the mark is cut off before decoding.
  if (bytes.starts_with("\xFF\xFE")) {
    auto text = Utf16LeToUtf8(bytes.substr(2));
    if (!text) {
      throw RegFileError(0, "the file says it is UTF-16 text but is not (cut short or damaged)");
    }
    return *text;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    throw RegFileError(0, "the file is big-endian UTF-16, which the registry editor never writes");
  }
  // A UTF-8 byte-order mark means the rest is already UTF-8 and is taken as it stands.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  // With no mark the bytes are read as Windows-1252, the other form EncodeRegFile writes.
  return Windows1252ToUtf8(bytes);
}

// Splits on LF and drops one trailing CR, so CR LF and bare LF files read alike; a lone CR stays
// inside its line. "a\r\nb" gives "a" and "b", "a\r\n" gives only "a", and empty text gives no
// lines. The views point into text, which must outlive the reader.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == text.npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads the file's lines into values and notes.
class RegFileReader {
 public:
  explicit RegFileReader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

  RegFileContent Read() {
    if (lines_.empty() || TrimSpacesAndTabs(lines_[0]) != kRegFileHeader) {
      Refuse(1, "the file does not begin with \"" + std::string(kRegFileHeader) +
                    "\"; it is not a registry file of settings");
    }
    // index_ is a member so that ReadData can move it over a value's continuation lines; the
    // loop's ++index_ then steps past the last line consumed.
    for (index_ = 1; index_ < lines_.size(); ++index_) {
      const std::string_view line = TrimSpacesAndTabs(lines_[index_]);
      // Checked before the comment test, so a comment line holding a NUL is refused too.
      if (line.find('\0') != line.npos) Refuse(LineNumber(), "it holds a NUL character");
      if (line.empty() || line.starts_with(';')) continue;
      if (line.starts_with('[')) {
        ReadKey(line);
      } else if (line.starts_with('"') || line.starts_with('@')) {
        ReadValue(line);
      } else {
        Refuse(LineNumber(), "it is neither a [key], a \"name\"=value nor a ; comment");
      }
    }
    // content_ is moved out, so Read is meant to be called once.
    return std::move(content_);
  }

 private:
  // Values are accepted only in kSection; kBranch follows the program's own key and kDeleted
  // follows a "[-...]" line, so a value there is refused.
  enum class Place { kNone, kBranch, kSection, kDeleted };

  // Being [[noreturn]] lets QuotedText end in a Refuse without a return statement.
  [[noreturn]] static void Refuse(int line, const std::string& reason) {
    throw RegFileError(line, reason);
  }
  int LineNumber() const { return static_cast<int>(index_) + 1; }
  void Note(int line, const std::string& text) {
    content_.notes.push_back(LineText(line) + ": " + text);
  }

  void ReadKey(std::string_view line) {
    if (!line.ends_with(']')) Refuse(LineNumber(), "a key line must end in \"]\"");
    std::string_view key = line.substr(1, line.size() - 2);
    // A "[-key]" line is noted, not obeyed, and the values under it are refused.
    if (key.starts_with('-')) {
      Note(LineNumber(), "the deletion of the key " + std::string(key.substr(1)) + " is ignored");
      place_ = Place::kDeleted;
      return;
    }
    if (EqualNoCase(key, kRegBranchKey)) {
      place_ = Place::kBranch;
      return;
    }
    const std::string prefix = std::string(kRegBranchKey) + "\\";
    // The bare prefix, the branch key ending in "\", is refused as well as keys outside the
    // branch.
    if (!StartsWithNoCase(key, prefix) || key.size() == prefix.size()) {
      Refuse(LineNumber(), "the key " + std::string(key) + " is outside the program's settings (" +
                               std::string(kRegBranchKey) + ")");
    }
    std::string_view section = key.substr(prefix.size());
    if (section.find('\\') != section.npos) {
      Refuse(LineNumber(), "the key " + std::string(key) +
                               " lies deeper than a settings section, and sections do not nest");
    }
    if (section.size() > kMaxSectionChars) {
      Refuse(LineNumber(),
             "the section name is longer than " + std::to_string(kMaxSectionChars) + " characters");
    }
    // The section keeps the case written in the file; only the branch part was compared without
    // case.
    section_ = std::string(section);
    place_ = Place::kSection;
  }

  // A double-quoted text from `at` (just past the opening quote), escapes undone; `at` ends
  // past the closing quote. A backslash before anything but \ or " is refused, as the
  // registry editor skips such a line: "C:\temp" was meant as a folder but reads as an escape.
  std::string QuotedText(std::string_view line, size_t& at, std::string_view what) {
    std::string text;
    while (at < line.size()) {
      const char c = line[at++];
      if (c == '"') return text;
      // SplitLines leaves a lone CR inside a line, which would otherwise end up in the name or
      // text.
      if (c == '\r') Refuse(LineNumber(), "the " + std::string(what) + " holds a line break");
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at < line.size() && (line[at] == '\\' || line[at] == '"')) {
        text += line[at++];
        continue;
      }
      Refuse(LineNumber(), "the " + std::string(what) +
                               " holds a backslash that escapes nothing; write each \\ as \\\\");
    }
    // Reached when the line ends before a closing quote, since each line is read on its own.
    Refuse(LineNumber(), "the " + std::string(what) +
                             " has no closing double quote (a value cannot run across lines)");
  }

  void ReadValue(std::string_view line) {
    if (place_ == Place::kNone) Refuse(LineNumber(), "a value comes before any [key]");
    size_t at = 1;
    std::string name;
    const bool is_default = line[0] == '@';
    // A default value has no quoted name, so at stays at 1, just past the "@".
    if (!is_default) name = QuotedText(line, at, "value name");
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || line[at] != '=') {
      Refuse(LineNumber(), "the value name must be followed by \"=\"");
    }
    ++at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    // Taken before ReadData, which may advance index_ over hex continuation lines, so the refusals
    // below point at the value's first line.
    const int first_line = LineNumber();
    const std::string label = is_default ? "the default value (@)" : "the value \"" + name + "\"";
    // Data is read before the place checks, so a syntax error in it is reported first.
    std::optional<std::string> text = ReadData(line, at, label);
    if (place_ == Place::kDeleted) {
      Refuse(first_line, "a value follows the deletion of a key; put it under a [key]");
    }
    if (place_ == Place::kBranch) {
      Refuse(first_line, "the program's key holds sections, not values; put " + label +
                             " under a [" + std::string(kRegBranchKey) + "\\section] key");
    }
    if (!text) return;
    // A name written as "" is the default value too.
    if (is_default || name.empty()) {
      Note(first_line,
           "the default value of section " + section_ + " is skipped: settings are named");
      return;
    }
    if (name.size() > kMaxNameChars) {
      Refuse(first_line,
             "the value name is longer than " + std::to_string(kMaxNameChars) + " characters");
    }
    // kMaxRegValueBytes / 1024 is integer division, so the KB shown is rounded down.
    if (text->size() > kMaxRegValueBytes) {
      Refuse(first_line, label + " is longer than " + std::to_string(kMaxRegValueBytes / 1024) +
                             " KB, far beyond any setting");
    }
    // Only noted, so the rest of the file still imports.
    if (IsWorkstationOnlySection(section_)) {
      Note(first_line, label + " of section " + section_ +
                           " is skipped: that section belongs to the workstation it came from");
      return;
    }
    content_.values.push_back({section_, std::move(name), std::move(*text)});
  }

  // The value's text; nullopt for a value left aside with a note.
  std::optional<std::string> ReadData(std::string_view line, size_t at, const std::string& label) {
    // at is a copy: QuotedText advances it only within ReadData.
    std::string_view data = line.substr(at);
    if (data.starts_with('"')) {
      ++at;
      std::string text = QuotedText(line, at, "text of " + label);
      // Only spaces and tabs may follow the closing quote.
      if (!TrimSpacesAndTabs(line.substr(at)).empty()) {
        Refuse(LineNumber(), "there is more on the line after the closing double quote of " +
                                 label + " (a double quote inside a value is written \\\")");
      }
      return text;
    }
    if (data == "-") {
      Note(LineNumber(), "the deletion of " + label + " is ignored");
      return std::nullopt;
    }
    const size_t colon = data.find(':');
    // With no colon, substr takes the whole data and the colon test refuses it; types such as
    // "hex(7)" pass here and are skipped below.
    const std::string type = Lower(data.substr(0, colon));
    if (colon == data.npos ||
        (type != "dword" && type != "qword" && type != "hex" && !type.starts_with("hex("))) {
      Refuse(LineNumber(), label + " is neither a \"text\" nor hex: or dword: data");
    }
    // Hex data runs on over lines that end in a backslash.
    const int first_line = LineNumber();
    // A trailing backslash is dropped and the next line, trimmed, appended; this runs for every
    // type, so skipped data still consumes its continuation lines.
    std::string joined(data.substr(colon + 1));
    while (joined.ends_with('\\')) {
      joined.pop_back();
      if (index_ + 1 >= lines_.size()) Refuse(LineNumber(), "the file ends inside " + label);
      ++index_;
      joined += TrimSpacesAndTabs(lines_[index_]);
      // Each byte is written as two digits and a comma, so four times the byte limit stops an
      // endless value before any decoding.
      if (joined.size() > 4 * kMaxRegValueBytes) {
        Refuse(LineNumber(), label + " is far longer than any setting");
      }
    }
    // Only hex(1), the registry's text type, becomes a setting; dword, qword and plain hex are
    // noted and skipped.
    if (type != "hex(1)") {
      Note(first_line, label + " of type " + type + " is skipped: settings are text values");
      return std::nullopt;
    }
    return HexText(joined, label);
  }

  // hex(1): data, the UTF-16LE bytes of a text ending in NUL.
  std::string HexText(std::string_view hex, const std::string& label) {
    // "41,00,00,00" gives the bytes 41 00 00 00, which decode to "A" and a NUL that is then cut. A
    // trailing comma ends the loop with rest empty and is accepted.
    std::string bytes;
    for (std::string_view rest = hex; !rest.empty();) {
      const size_t comma = rest.find(',');
      std::string_view pair = TrimSpacesAndTabs(rest.substr(0, comma));
      if (pair.size() != 2 || HexValue(pair[0]) < 0 || HexValue(pair[1]) < 0) {
        Refuse(LineNumber(), "the hex data of " + label + " holds \"" + std::string(pair) +
                                 "\", which is not a byte in hexadecimal");
      }
      bytes += static_cast<char>(HexValue(pair[0]) * 16 + HexValue(pair[1]));
      if (comma == rest.npos) break;
      rest.remove_prefix(comma + 1);
    }
    auto text = Utf16LeToUtf8(bytes);
    if (!text) Refuse(LineNumber(), "the hex data of " + label + " is not UTF-16 text");
    while (text->ends_with('\0')) text->pop_back();
    if (text->find('\0') != text->npos) {
      Refuse(LineNumber(), label + " holds several texts; a setting is one text");
    }
    return *text;
  }

  std::vector<std::string_view> lines_;
  size_t index_ = 0;
  Place place_ = Place::kNone;
  std::string section_;
  RegFileContent content_;
};

}  // namespace

// line_ keeps the line for callers; the message gains its "line N:" prefix only for a line above
// 0.
RegFileError::RegFileError(int line, const std::string& reason)
    : std::runtime_error(line > 0 ? LineText(line) + ": " + reason : reason), line_(line) {}

RegFileContent ReadRegFile(std::string_view bytes) {
  // Checked before decoding, so an oversized file is never decoded; the MB shown is rounded down.
  if (bytes.size() > kMaxRegFileBytes) {
    throw RegFileError(0, "the file is larger than " + std::to_string(kMaxRegFileBytes >> 20) +
                              " MB, far beyond any settings file");
  }
  const std::string text = DecodeText(bytes);
  return RegFileReader(SplitLines(text)).Read();
}

// The whole file is read and checked before the transaction begins, so a RegFileError leaves the
// store unchanged; the notes go back to the caller.
RegFileContent ImportSettings(SettingsStore& store, std::string_view bytes) {
  RegFileContent content = ReadRegFile(bytes);
  SettingsTransaction transaction(store.Backend());
  for (const RegFileValue& value : content.values) {
    store.SaveSetting(value.section, value.key, value.value);
  }
  transaction.Commit();
  return content;
}

}  // namespace tarnwick
