// Reading and editing private-profile files line by line.
#include "platform/profile_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/host_fs.h"
#include "support/ascii_text.h"
#include "support/control_error.h"
#include "support/windows_1252.h"

namespace tarnwick {

namespace {

// One line of the file: its text without the terminator, and the terminator as found.
struct Line {
  std::string_view text;
  std::string_view end;
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    size_t stop = nl == std::string_view::npos ? bytes.size() : nl;
    size_t text_end = stop > start && bytes[stop - 1] == '\r' ? stop - 1 : stop;
    size_t next = nl == std::string_view::npos ? bytes.size() : nl + 1;
    lines.push_back(
        {bytes.substr(start, text_end - start), bytes.substr(text_end, next - text_end)});
    start = next;
  }
  return lines;
}

// The section name of a "[name]" line, or nullopt for any other line. A header without
// its closing bracket names the section all the same: the name is the rest of the line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimWhitespace(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  size_t close = line.rfind(']');
  if (close == std::string_view::npos) close = line.size();
  return TrimWhitespace(line.substr(1, close - 1));
}

// A line that starts with ";" is a comment, never a key.
bool IsComment(std::string_view line) {
  line = TrimWhitespace(line);
  return !line.empty() && line.front() == ';';
}

// The key of a "key = value" line; a line without "=" is a key with an empty value.
std::string_view KeyOf(std::string_view line) {
  return TrimWhitespace(line.substr(0, line.find('=')));
}

std::string_view ValueOf(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view value = TrimWhitespace(line.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The text encoding of a profile file: Windows-1252, as the LOS programs write them,
// unless the file starts with a UTF-8 byte-order mark. The mark is kept apart from the
// lines so that reads and writes see the same first line.
struct FileText {
  std::string_view bom;
  std::string_view body;

  explicit FileText(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
      bom = bytes.substr(0, kUtf8Bom.size());
      bytes.remove_prefix(kUtf8Bom.size());
    }
    body = bytes;
  }
  bool Utf8() const { return !bom.empty(); }
  // Our UTF-8 text in the file's encoding, and back.
  std::string FromUtf8(std::string_view text) const {
    return Utf8() ? std::string(text) : Utf8ToWindows1252(text);
  }
  std::string ToUtf8(std::string_view text) const {
    return Utf8() ? std::string(text) : Windows1252ToUtf8(text);
  }
};

// The first `limit` bytes of UTF-8 text, backed off so no character is cut in two.
std::string_view CutUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return text.substr(0, limit);
}

// Whether a line's terminator ends it for a reader: LF or CR LF, not a lone CR.
bool EndsLine(std::string_view end) {
  return end.find('\n') != std::string_view::npos;
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string ReadProfileString(const HostFiles& files, std::string_view file,
                              std::string_view section, std::string_view key,
                              std::string_view default_value, size_t buffer_size) {
  const size_t limit = buffer_size == 0 ? 0 : buffer_size - 1;
  // The default comes back without its trailing spaces, as Windows returns it (a tab or
  // other white space at its end stays).
  std::string_view fallback = default_value;
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  auto bytes = files.ReadFile(file);
  if (!bytes) return std::string(CutUtf8(fallback, limit));
  const FileText text(*bytes);
  const std::string wanted_section = text.FromUtf8(TrimWhitespace(section));
  const std::string wanted_key = text.FromUtf8(TrimWhitespace(key));
  bool in_section = false;
  for (const auto& line : SplitLines(text.body)) {
    if (auto name = SectionName(line.text)) {
      // The first section of that name holds the values; a later duplicate is not read.
      if (in_section) break;
      in_section = EqualNoCase(*name, wanted_section);
      continue;
    }
    if (in_section && !TrimWhitespace(line.text).empty() && !IsComment(line.text) &&
        EqualNoCase(KeyOf(line.text), wanted_key)) {
      std::string_view value = ValueOf(line.text);
      // A Windows-1252 byte is one character; a UTF-8 file's value is cut between characters.
      return text.Utf8() ? std::string(CutUtf8(value, limit)) : text.ToUtf8(value.substr(0, limit));
    }
  }
  return std::string(CutUtf8(fallback, limit));
}

bool WriteProfileString(const HostFiles& files, std::string_view file, std::string_view section,
                        std::string_view key, std::string_view value) {
  if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
  // A key that would read back as a comment or a section header could never be read.
  if (TrimWhitespace(key).empty() || TrimWhitespace(key).front() == ';' ||
      TrimWhitespace(key).front() == '[')
    return false;
  if (TrimWhitespace(section).empty()) return false;

  const std::string old_bytes = files.ReadFile(file).value_or("");
  const FileText text(old_bytes);
  const std::string section_text = text.FromUtf8(TrimWhitespace(section));
  const std::string key_text = text.FromUtf8(TrimWhitespace(key));
  const std::string value_text = text.FromUtf8(value);
  section = section_text;
  key = key_text;
  value = value_text;
  std::vector<Line> lines = SplitLines(text.body);
  // New lines end the way the file's lines end; a new file gets Windows line breaks. A lone
  // CR (only the last line can end so) splits no line when the file is read: never copied.
  std::string_view eol = "\r\n";
  for (const auto& line : lines) {
    if (EndsLine(line.end)) {
      eol = line.end;
      break;
    }
  }

  // The section's header, the end of its body, its last non-blank line and the key's line.
  size_t header = lines.size();
  for (size_t i = 0; i < lines.size() && header == lines.size(); ++i) {
    auto name = SectionName(lines[i].text);
    if (name && EqualNoCase(*name, section)) header = i;
  }
  size_t last_filled = header;
  size_t key_line = lines.size();
  for (size_t i = header + 1; i < lines.size() && !SectionName(lines[i].text); ++i) {
    if (TrimWhitespace(lines[i].text).empty()) continue;
    last_filled = i;
    if (key_line == lines.size() && !IsComment(lines[i].text) &&
        EqualNoCase(KeyOf(lines[i].text), key)) {
      key_line = i;
    }
  }

  std::string out(text.bom);
  out.reserve(old_bytes.size() + section.size() + key.size() + value.size() + 8);
  auto entry = [&](std::string_view name, std::string_view end) {
    out.append(name).append("=").append(value).append(end.empty() ? eol : end);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == key_line) {
      // The key keeps the spelling the file gave it.
      entry(KeyOf(lines[i].text), lines[i].end);
      continue;
    }
    out.append(lines[i].text).append(lines[i].end);
    if (i == last_filled && key_line == lines.size()) {
      if (!EndsLine(lines[i].end)) out.append(eol);
      entry(key, eol);
    }
  }
  if (header == lines.size()) {
    // A new section follows the last line directly.
    if (!lines.empty() && out.back() != '\n') out.append(eol);
    out.append("[").append(section).append("]").append(eol);
    entry(key, eol);
  }
  // A value written again as it stands leaves the file as it is.
  if (out == old_bytes && files.ReadFile(file)) return true;
  try {
    files.WriteFile(file, out);
  } catch (const ControlError&) {
    return false;
  }
  return true;
}

}  // namespace tarnwick
