// The command surface of the tarnwick executable.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/demo/demo_command.h"
#include "app/web/command_surface.h"
#include "app/web/run_command.h"
#include "platform/drive_map.h"

namespace tarnwick::app {

// Options every command shares: where the workstation's drives, settings and templates are.
struct WorkstationOptions {
  std::string drives;
  std::string wine_prefix;
  std::string settings;
  std::string resources;
  std::vector<std::string> trust;
  // The options file of run and doctor ("" = $XDG_CONFIG_HOME/tarnwick/agent.conf).
  std::string config;
  // Set for the demo: its own drive C: and settings database live here.
  std::filesystem::path demo_dir;
};

// The parsed command line: Parse, then Prepare (drives, settings, trusted servers), then Run.
class CommandLine {
 public:
  explicit CommandLine(std::span<const web::Command> extra_commands = {});

  // nullopt when a command is to run; else the exit code (help, version, a parse error, a
  // bad line of the options file). run and doctor take their options from agent.conf too;
  // an option given on the command line wins over the file's.
  std::optional<int> Parse(int argc, const char* const* argv);
  // Sets up the workstation the options name; throws std::exception with a message for
  // the person (doctor keeps the message for its drive check instead).
  void Prepare();
  int Run();

  const WorkstationOptions& Workstation() const { return workstation_; }
  // The drive map the options name, once prepared.
  const DriveMap& Drives() const { return drives_; }
  bool IsRun() const { return run_cmd_->parsed(); }
  bool IsDemo() const { return demo_cmd_->parsed(); }
  bool IsDoctor() const { return doctor_cmd_->parsed(); }
  const web::RunCommandOptions& RunOptions() const { return run_options_; }

 private:
  // Adds agent.conf's settings for the options the command line left unset, then parses
  // again; throws AgentConfigError naming the file and line of a setting that is refused.
  void ApplyConfigFile(int argc, const char* const* argv);
  // For each mistyped option or command on the command line, the known one closest to it.
  std::vector<std::pair<std::string, std::string>> Suggestions(int argc, const char* const* argv);

  CLI::App cli_;
  std::span<const web::Command> extra_commands_;
  WorkstationOptions workstation_;
  DriveMap drives_;
  int sandbox_port_ = 8480;
  std::string sandbox_data_;
  std::string sandbox_tls_certificate_;
  std::string sandbox_tls_key_;
  int sandbox_report_delay_ = 0;
  std::string demo_dir_;
  web::RunCommandOptions run_options_;
  web::RunCommandOptions doctor_options_;
  std::string setup_error_;
  demo::DemoOptions demo_options_;
  CLI::App* sandbox_cmd_ = nullptr;
  CLI::App* run_cmd_ = nullptr;
  CLI::App* demo_cmd_ = nullptr;
  CLI::App* settings_export_cmd_ = nullptr;
  CLI::App* settings_import_cmd_ = nullptr;
  std::string settings_file_;
  bool settings_workstation_ = false;
  bool settings_yes_ = false;
  CLI::App* doctor_cmd_ = nullptr;
};

// Parses argv and runs the command it names; returns the process exit code. The agent's
// page takes `extra_commands` besides its own (the test agent passes its hooks).
int RunCommandLine(int argc, char** argv, std::span<const web::Command> extra_commands = {});

}  // namespace tarnwick::app
