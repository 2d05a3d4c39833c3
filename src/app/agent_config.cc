// Parsing of agent.conf: comments, blank lines and "key = value" settings.
#include "app/agent_config.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarnwick::app {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBlanks = " \t\r";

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

std::vector<AgentConfigEntry> ParseAgentConfig(std::string_view text, std::string_view file_name) {
  std::vector<AgentConfigEntry> entries;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    const std::string_view line = Trim(raw);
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
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    throw AgentConfigError(fmt::format(
        "cannot read the options file {}: check that it exists and that you may read it",
        file.string()));
  }
  return ParseAgentConfig(text.str(), file.string());
}

std::optional<fs::path> DefaultAgentConfigPath() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && *config_home == '/') {
    return fs::path(config_home) / "tarnwick" / "agent.conf";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/')
    return fs::path(home) / ".config" / "tarnwick" / "agent.conf";
  return std::nullopt;
}

}  // namespace tarnwick::app
