// Parsing of agent.conf: comments, blank lines and "key = value" settings.
#include "app/agent_config.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace tarnwick::app {
namespace fs = std::filesystem;

namespace {

// Carriage return counts as a blank, so lines of a CRLF file trim clean.
constexpr std::string_view kBlanks = " \t\r";

// A view of only blanks trims to empty; " a b\r" trims to "a b".
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool IsKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

// Numbers count every line from 1, comments and blanks included, so errors and entries name the
// file's own line. The first '=' splits key from value, so "url = a=b" gives key "url", value
// "a=b"; repeated keys all stay, in order.
std::vector<AgentConfigEntry> ParseAgentConfig(std::string_view text, std::string_view file_name) {
  std::vector<AgentConfigEntry> entries;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // With no newline left, the rest is the last line and the loop ends; a final newline adds no
    // empty line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    const std::string_view line = Trim(raw);
    // Only a '#' at the line's start makes a comment; one after a value stays part of it.
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      throw AgentConfigError(fmt::format(
          "{} line {}: \"{}\" is not a setting; write it as key = value (the long option's "
          "name, e.g. port = 8470), or start the line with # to keep it as a comment",
          file_name, number, line));
    }
    std::string_view key = Trim(line.substr(0, equals));
    if (key.starts_with("--")) key.remove_prefix(2);
    // An empty key, as in "= 5", is refused like one with other characters.
    bool key_ok = !key.empty();
    for (char c : key) key_ok = key_ok && IsKeyCharacter(c);
    if (!key_ok) {
      throw AgentConfigError(
          fmt::format("{} line {}: \"{}\" is not an option's name; write the long option "
                      "without its dashes, e.g. allow-origin = https://reports.example",
                      file_name, number, Trim(line.substr(0, equals))));
    }
    entries.push_back({std::string(key), std::string(Trim(line.substr(equals + 1))), number});
  }
  return entries;
}

std::vector<AgentConfigEntry> ReadAgentConfig(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened leaves `in` failed and throws below.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    throw AgentConfigError(fmt::format(
        "cannot read the options file {}: check that it exists and that you may read it",
        file.string()));
  }
  return ParseAgentConfig(text.str(), file.string());
}

namespace {

// The names a lock line lists: "url, notify" (blanks and empty items dropped).
std::vector<std::string> LockedNames(std::string_view value) {
  // "url, , --notify" gives "url" and "notify": dashes drop as in a key, and empty items are
  // skipped.
  std::vector<std::string> names;
  while (!value.empty()) {
    const auto comma = value.find(',');
    std::string_view name = Trim(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
    if (name.starts_with("--")) name.remove_prefix(2);
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

}  // namespace

// System files come most important first and are read in reverse, so each later one replaces
// earlier lines of a key it has, while the key keeps the place where it first appeared. The user
// file goes last and wins, except for locked keys; a lock line in it throws.
std::vector<SourcedConfigEntry> MergeAgentConfigs(const std::vector<fs::path>& system,
                                                  const std::optional<fs::path>& user,
                                                  std::vector<std::string>& notes) {
  // The keys in the order they first appear, and the lines each has from the file it is
  // taken from.
  std::vector<std::string> order;
  std::map<std::string, std::vector<SourcedConfigEntry>> lines;
  std::map<std::string, fs::path> locks;
  std::set<std::string> told;
  // A file's lines are gathered per key first, so a key repeated within one file keeps all its
  // lines and replaces the earlier file's set as a whole.
  auto take = [&](const fs::path& file, std::vector<AgentConfigEntry> entries, bool users) {
    std::map<std::string, std::vector<SourcedConfigEntry>> mine;
    std::vector<std::string> mine_order;
    for (AgentConfigEntry& entry : entries) {
      // A lock line is no setting of its own and never reaches the merged list.
      if (entry.key == kLockedKey) {
        if (users) {
          throw AgentConfigError(fmt::format(
              "{} line {}: only the workstation's own agent.conf (under {}) locks settings; "
              "remove the line",
              file.string(), entry.line,
              system.empty() ? std::string("/etc/xdg/tarnwick")
                             : system.front().parent_path().string()));
        }
        // emplace keeps the first file that locked a name, which, read in reverse, is the least
        // important one; notes name that file.
        for (std::string& name : LockedNames(entry.value)) locks.emplace(std::move(name), file);
        continue;
      }
      // Locks hold back only user lines; a system file read later may still set a locked key.
      if (users && locks.contains(entry.key)) {
        // `told` keeps notes to one per key, however many user lines set it.
        if (told.insert(entry.key).second) {
          notes.push_back(fmt::format(
              "{} line {}: {} is locked by this workstation's {}; the setting there is used",
              file.string(), entry.line, entry.key, locks[entry.key].string()));
        }
        continue;
      }
      if (!mine.contains(entry.key)) mine_order.push_back(entry.key);
      mine[entry.key].push_back({std::move(entry), file});
    }
    for (const std::string& key : mine_order) {
      // Example: system {A, B} with B setting port and url, then A setting port: port comes first,
      // from A, then url from B.
      if (!lines.contains(key)) order.push_back(key);
      lines[key] = std::move(mine[key]);
    }
  };
  // The least important first: each file after replaces the keys it has.
  for (auto file = system.rbegin(); file != system.rend(); ++file) {
    take(*file, ReadAgentConfig(*file), false);
  }
  if (user) take(*user, ReadAgentConfig(*user), true);
  std::vector<SourcedConfigEntry> merged;
  for (const std::string& key : order) {
    for (SourcedConfigEntry& line : lines[key]) merged.push_back(std::move(line));
  }
  return merged;
}

std::optional<fs::path> DefaultAgentConfigPath() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when absolute; otherwise HOME/.config is tried, and with neither
  // absolute there is no path.
  if (config_home != nullptr && *config_home == '/') {
    return fs::path(config_home) / "tarnwick" / "agent.conf";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/')
    return fs::path(home) / ".config" / "tarnwick" / "agent.conf";
  return std::nullopt;
}

}  // namespace tarnwick::app
