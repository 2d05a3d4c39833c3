// The agent's options file, agent.conf: "key = value" lines named as the long options of
// the command line, so the user service starts the agent without arguments.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_config.h"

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

// The key of the workstation's agent.conf that lists the keys a user's file may not change:
// "locked = url, notify".
inline constexpr std::string_view kLockedKey = "locked";

// One setting with the file it comes from.
struct SourcedConfigEntry {
  AgentConfigEntry entry;
  std::filesystem::path file;
};

// The settings of the workstation's files (`system`, the most important first) and the
// user's file, merged: the lines of a key come from the most important file of the user's
// and the system's that has it, the user's first, except for a key a system file locks
// (kLockedKey): then the user's lines of it are left out, and `notes` says so once for each.
// The order is the order the keys first appear in. Throws AgentConfigError as ReadAgentConfig,
// and for a lock in the user's file.
std::vector<SourcedConfigEntry> MergeAgentConfigs(const std::vector<std::filesystem::path>& system,
                                                  const std::optional<std::filesystem::path>& user,
                                                  std::vector<std::string>& notes);

}  // namespace tarnwick::app
