// Splitting Windows command lines and finding their program through the drive map.
#include "platform/process_start.h"

#include <fstream>

#include "platform/host_fs.h"

namespace tarnwick {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The arguments after the program, with the backslash and quote rules.
void SplitArguments(std::string_view text, size_t pos, std::vector<std::string>& out) {
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size()) return;
    std::string argument;
    bool quoted = false;
    while (pos < text.size() && (quoted || !IsBlank(text[pos]))) {
      if (text[pos] == '\\') {
        size_t slashes = 0;
        while (pos < text.size() && text[pos] == '\\') ++slashes, ++pos;
        if (pos < text.size() && text[pos] == '"') {
          argument.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            argument += '"';
            ++pos;
          }
        } else {
          argument.append(slashes, '\\');
        }
      } else if (text[pos] == '"') {
        if (quoted && pos + 1 < text.size() && text[pos + 1] == '"') {
          argument += '"';
          pos += 2;
        } else {
          quoted = !quoted;
          ++pos;
        }
      } else {
        argument += text[pos++];
      }
    }
    out.push_back(std::move(argument));
  }
}

// The host path of a file the Windows path names, or nullopt.
std::optional<std::filesystem::path> ExistingFile(const HostFiles& files,
                                                  std::string_view windows_path) {
  if (windows_path.empty()) return std::nullopt;
  std::optional<std::filesystem::path> host = files.ToHost(windows_path);
  std::error_code ec;
  if (host && std::filesystem::is_regular_file(*host, ec)) return host;
  return std::nullopt;
}

// The file a program name stands for: as given, then with ".exe" when it has no extension.
std::optional<std::pair<std::filesystem::path, std::string>> FindProgram(const HostFiles& files,
                                                                         std::string_view name) {
  if (auto host = ExistingFile(files, name)) return std::pair(*host, std::string(name));
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    std::string with_exe = std::string(name) + ".exe";
    if (auto host = ExistingFile(files, with_exe)) return std::pair(*host, with_exe);
  }
  return std::nullopt;
}

ProgramKind KindOf(const std::filesystem::path& program) {
  char head[4] = {};
  std::ifstream in(program, std::ios::binary);
  in.read(head, sizeof head);
  const std::string_view start(head, static_cast<size_t>(in.gcount()));
  if (start.starts_with("\x7f"
                        "ELF") ||
      start.starts_with("#!"))
    return ProgramKind::kNative;
  return ProgramKind::kWindows;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> out;
  size_t pos = 0;
  // The program: up to the closing quote, or up to the first blank; no escapes. A line that
  // starts with a blank names an empty program, as the C run time reads it.
  std::string program;
  bool quoted = false;
  while (pos < command_line.size() && (quoted || !IsBlank(command_line[pos]))) {
    if (command_line[pos] == '"') {
      quoted = !quoted;
    } else {
      program += command_line[pos];
    }
    ++pos;
  }
  out.push_back(std::move(program));
  SplitArguments(command_line, pos, out);
  return out;
}

std::string QuoteCommandArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  size_t slashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    quoted += c;
  }
  // Backslashes before the closing quote are doubled too.
  quoted.append(2 * slashes, '\\');
  return quoted + '"';
}

std::optional<ResolvedCommand> ResolveCommandLine(const HostFiles& files,
                                                  std::string_view command_line) {
  size_t start = 0;
  while (start < command_line.size() && IsBlank(command_line[start])) ++start;
  const std::string_view text = command_line.substr(start);
  if (text.empty()) return std::nullopt;

  ResolvedCommand resolved;
  if (text.front() == '"') {
    std::vector<std::string> parts = SplitCommandLine(text);
    auto found = FindProgram(files, parts.front());
    if (!found) return std::nullopt;
    resolved.program = found->first;
    resolved.windows_program = found->second;
    resolved.arguments.assign(parts.begin() + 1, parts.end());
  } else {
    // Each text up to a blank in turn, then the whole line, is a candidate program.
    bool matched = false;
    for (size_t end = 0; end <= text.size() && !matched; ++end) {
      if (end < text.size() && !IsBlank(text[end])) continue;
      if (end == 0 || IsBlank(text[end - 1])) continue;
      if (auto found = FindProgram(files, text.substr(0, end))) {
        resolved.program = found->first;
        resolved.windows_program = found->second;
        SplitArguments(text, end, resolved.arguments);
        matched = true;
      }
    }
    if (!matched) return std::nullopt;
  }
  resolved.kind = KindOf(resolved.program);
  return resolved;
}

}  // namespace tarnwick
