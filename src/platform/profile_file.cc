// Reading and editing private-profile files line by line.
#include "platform/profile_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/host_fs.h"
#include "support/ascii_text.h"
#include "support/control_error.h"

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

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  size_t close = line.rfind(']');
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// The key of a "key = value" line; a line without "=" is a key with an empty value.
std::string_view KeyOf(std::string_view line) {
  return Trim(line.substr(0, line.find('=')));
}

std::string_view ValueOf(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view value = Trim(line.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::string_view WithoutBom(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return bytes;
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view default_value, size_t buffer_size) {
  auto cut = [buffer_size](std::string_view text) {
    return std::string(text.substr(0, buffer_size == 0 ? 0 : buffer_size - 1));
  };
  auto bytes = hostfs::ReadFile(file);
  if (!bytes) return cut(default_value);
  bool in_section = false;
  for (const auto& line : SplitLines(WithoutBom(*bytes))) {
    if (auto name = SectionName(line.text)) {
      // The first section of that name holds the values; a later duplicate is not read.
      if (in_section) break;
      in_section = EqualNoCase(*name, Trim(section));
      continue;
    }
    if (in_section && !Trim(line.text).empty() && EqualNoCase(KeyOf(line.text), Trim(key))) {
      return cut(ValueOf(line.text));
    }
  }
  return cut(default_value);
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value) {
  if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) return false;

  std::string old_bytes = hostfs::ReadFile(file).value_or("");
  std::vector<Line> lines = SplitLines(old_bytes);
  // New lines end the way the file's lines end; a new file gets Windows line breaks.
  std::string_view eol = "\r\n";
  for (const auto& line : lines) {
    if (!line.end.empty()) {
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
    if (Trim(lines[i].text).empty()) continue;
    last_filled = i;
    if (key_line == lines.size() && EqualNoCase(KeyOf(lines[i].text), key)) key_line = i;
  }

  std::string out;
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
      if (lines[i].end.empty()) out.append(eol);
      entry(key, eol);
    }
  }
  if (header == lines.size()) {
    if (!out.empty() && out.back() != '\n') out.append(eol);
    if (!lines.empty() && !Trim(lines.back().text).empty()) out.append(eol);
    out.append("[").append(section).append("]").append(eol);
    entry(key, eol);
  }
  try {
    hostfs::WriteFile(file, out);
  } catch (const ControlError&) {
    return false;
  }
  return true;
}

}  // namespace tarnwick
