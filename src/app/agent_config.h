// The agent's options file, agent.conf: "key = value" lines named as the long options of
// the command line, so the user service starts the agent without arguments.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::app {

// One setting of the file, with the line it stands on for error messages.
struct AgentConfigEntry {
  std::string key;  // the long option without its dashes: "allow-origin"
  std::string value;
  int line = 0;
};

// A line of the file that cannot be taken; what() names the file and the line.
class AgentConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the text of an options file: blank lines and lines starting with # are skipped,
// every other line is "key = value" (blanks around both trimmed; a value may be empty only
// for a flag, which the command line then judges). A key may repeat (repeatable options).
// Throws AgentConfigError "FILE line N: …" for a line that is not of that shape.
std::vector<AgentConfigEntry> ParseAgentConfig(std::string_view text, std::string_view file_name);

// Reads and parses the file; throws AgentConfigError when it cannot be read.
std::vector<AgentConfigEntry> ReadAgentConfig(const std::filesystem::path& file);

// $XDG_CONFIG_HOME/tarnwick/agent.conf, else $HOME/.config/tarnwick/agent.conf; nullopt
// when neither variable names an absolute folder.
std::optional<std::filesystem::path> DefaultAgentConfigPath();

}  // namespace tarnwick::app
