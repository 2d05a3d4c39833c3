// Command line of the tarnwick executable (CLI11): global options that set up the
// workstation (drives, settings file, resources) and one subcommand.
#include "app/commands.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/demo/demo_command.h"
#include "app/sandbox/sandbox_command.h"
#include "app/web/run_command.h"
#include "control/activity_log.h"
#include "los/resources.h"
#include "platform/drive_map.h"
#include "platform/settings_backend.h"
#include "server/trusted_servers.h"
#include "settings/settings_store.h"

namespace tarnwick::app {

namespace {

// Options every command shares: where the workstation's drives, settings and templates are.
struct WorkstationOptions {
  std::string drives;
  std::string wine_prefix;
  std::string settings;
  std::string resources;
  std::vector<std::string> trust;
};

void AddWorkstationOptions(CLI::App& cli, WorkstationOptions& options) {
  cli.add_option("--drives", options.drives,
                 "Drive map, e.g. C=/srv/c;D=/mnt/d (default: $TARNWICK_DRIVES, else C: is "
                 "$XDG_DATA_HOME/tarnwick/drive_c)");
  cli.add_option("--wine-prefix", options.wine_prefix,
                 "Take the drives from a Wine prefix (a workstation with Point under Wine)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--settings", options.settings,
                 "Settings database (default: $TARNWICK_SETTINGS, else "
                 "$XDG_CONFIG_HOME/tarnwick/settings.db)");
  cli.add_option("--resources", options.resources,
                 "Folder whose files replace the built-in Point templates")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--trust", options.trust,
                 "A server base URL this workstation trusts with remembered passwords "
                 "(repeatable)");
}

// Applies the shared options; throws std::invalid_argument with a message for the user.
void ApplyWorkstationOptions(const WorkstationOptions& options) {
  if (!options.wine_prefix.empty()) {
    DriveMap::SetCurrent(DriveMap::FromWinePrefix(options.wine_prefix));
  } else if (!options.drives.empty()) {
    DriveMap::SetCurrent(DriveMap::FromSpec(options.drives));
  } else {
    DriveMap::SetCurrent(DriveMap::FromEnvironment());
  }
  // The settings store reads TARNWICK_SETTINGS when it opens its file.
  if (!options.settings.empty()) setenv("TARNWICK_SETTINGS", options.settings.c_str(), 1);
  if (!options.resources.empty()) SetResourceOverrideDir(options.resources);
  if (!options.trust.empty()) {
    SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
    for (const auto& url : options.trust) TrustServer(store, url);
  }
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::span<const web::Command> extra_commands) {
  CLI::App cli{"Tarnwick: links a loan officer's workstation to a credit-report provider"};
  cli.set_version_flag("--version", std::string("tarnwick ") + TARNWICK_REVISION);
  cli.require_subcommand(0, 1);
  WorkstationOptions workstation;
  AddWorkstationOptions(cli, workstation);

  int sandbox_port = 8480;
  std::string sandbox_data;
  CLI::App* sandbox_cmd =
      cli.add_subcommand("sandbox-server", "Run the sandbox provider (a reference server)");
  sandbox_cmd->add_option("--port", sandbox_port, "Port on 127.0.0.1 (0: any free port)")
      ->check(CLI::Range(0, 65535));
  sandbox_cmd->add_option("--data", sandbox_data, "Folder with sandbox.json, Product.ini …")
      ->check(CLI::ExistingDirectory);

  web::RunCommandOptions run_options;
  CLI::App* run_cmd =
      cli.add_subcommand("run", "Run the agent: the control's face on 127.0.0.1 for the browser");
  web::AddRunOptions(*run_cmd, run_options);
  run_options.host.extra_commands = extra_commands;

  demo::DemoOptions demo_options;
  CLI::App* demo_cmd = cli.add_subcommand(
      "demo", "Sandbox provider and agent with a sample Point workstation, on 127.0.0.1");
  demo_cmd->add_option("--sandbox-port", demo_options.sandbox_port, "Port of the sandbox provider")
      ->check(CLI::Range(0, 65535));
  web::AddRunOptions(*demo_cmd, demo_options.run);
  demo_options.run.host.extra_commands = extra_commands;

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  // Point's programs under Wine run in the prefix the drives come from.
  run_options.host.wine.prefix = workstation.wine_prefix;
  demo_options.run.host.wine.prefix = workstation.wine_prefix;
  try {
    ApplyWorkstationOptions(workstation);
  } catch (const std::exception& e) {
    std::cerr << "tarnwick: " << e.what() << "\n";
    return 2;
  }
  if (*run_cmd || *demo_cmd) {
    // Said once at start: on the console, and at the head of the activity log.
    if (auto note = SampleTemplatesNote()) {
      std::cerr << "tarnwick: " << *note << std::endl;
      ActivityLog::Process().SetOpeningNote(*note);
    }
  }
  if (*sandbox_cmd) return sandbox::RunSandboxServer(sandbox_port, sandbox_data);
  if (*run_cmd) return web::RunAgent(std::move(run_options));
  if (*demo_cmd) return demo::RunDemo(std::move(demo_options));
  std::cout << cli.help();
  return 0;
}

}  // namespace tarnwick::app
