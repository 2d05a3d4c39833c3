// Command line of the tarnwick executable (CLI11): global options that set up the
// workstation (drives, settings file, resources) and one subcommand.
#include "app/commands.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/agent_config.h"
#include "app/doctor/doctor.h"
#include "app/sandbox/sandbox_command.h"
#include "app/settings_command.h"
#include "los/resources.h"
#include "platform/drive_map.h"
#include "platform/host_fs.h"
#include "platform/settings_backend.h"
#include "server/trusted_servers.h"
#include "settings/settings_store.h"

namespace tarnwick::app {

namespace fs = std::filesystem;

namespace {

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
  cli.add_option("--config", options.config,
                 "Options file of run and doctor: key = value lines named as the long options "
                 "(default: $XDG_CONFIG_HOME/tarnwick/agent.conf)");
}

// The option a key of agent.conf names: one of the command's own or a shared one. Hidden
// options, help, version and the file's own name are not settings.
CLI::Option* ConfigOption(CLI::App& command, CLI::App& shared, const std::string& key) {
  if (key == "help" || key == "version" || key == "config") return nullptr;
  CLI::Option* option = command.get_option_no_throw("--" + key);
  if (option == nullptr) option = shared.get_option_no_throw("--" + key);
  if (option == nullptr || option->get_group().empty()) return nullptr;
  return option;
}

// The command-line form of a setting: a flag without a value stands alone.
std::string ConfigArgument(const AgentConfigEntry& entry) {
  return entry.value.empty() ? "--" + entry.key : "--" + entry.key + "=" + entry.value;
}

// Applies the shared options and returns the drive map they name; throws
// std::invalid_argument with a message for the user.
DriveMap ApplyWorkstationOptions(const WorkstationOptions& options) {
  DriveMap drives;
  if (!options.demo_dir.empty()) {
    // The demo never touches the person's own drive C: or settings.
    std::error_code ec;
    fs::create_directories(options.demo_dir / "drive_c", ec);
    if (ec) {
      throw std::invalid_argument("cannot make the demo folder " + options.demo_dir.string() +
                                  " (" + ec.message() + "): name another with --demo-dir");
    }
    drives.Map('C', options.demo_dir / "drive_c");
    setenv("TARNWICK_SETTINGS", (options.demo_dir / "settings.db").c_str(), 1);
  } else if (!options.wine_prefix.empty()) {
    drives = DriveMap::FromWinePrefix(options.wine_prefix);
  } else if (!options.drives.empty()) {
    drives = DriveMap::FromSpec(options.drives);
  } else {
    drives = DriveMap::FromEnvironment();
  }
  // The settings store reads TARNWICK_SETTINGS when it opens its file.
  if (options.demo_dir.empty() && !options.settings.empty()) {
    setenv("TARNWICK_SETTINGS", options.settings.c_str(), 1);
  }
  // Said now rather than at the first save: without a home the settings have no place.
  (void)ResolveSettingsPath("");
  if (!options.resources.empty()) SetResourceOverrideDir(options.resources);
  if (!options.trust.empty()) {
    SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
    for (const auto& url : options.trust) TrustServer(store, url);
  }
  return drives;
}

// How many single-character edits turn one text into the other.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The long options ("--port") and subcommand names of a command and all below it.
void CollectNames(CLI::App& app, std::vector<std::string>& options,
                  std::vector<std::string>& commands) {
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) options.push_back("--" + name);
  }
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    commands.push_back(sub->get_name());
    CollectNames(*sub, options, commands);
  }
}

// The known name closest to a mistyped one, when it is close enough to be the one meant.
std::optional<std::string> Closest(const std::string& typed,
                                   const std::vector<std::string>& known) {
  std::optional<std::string> best;
  size_t best_distance = std::max<size_t>(2, typed.size() / 3) + 1;
  for (const std::string& name : known) {
    const size_t distance = EditDistance(typed, name);
    if (distance < best_distance) {
      best_distance = distance;
      best = name;
    }
  }
  return best;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> CommandLine::Suggestions(int argc,
                                                                          const char* const* argv) {
  std::vector<std::string> options;
  std::vector<std::string> commands;
  CollectNames(cli_, options, commands);
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word.starts_with("--")) {
      word = word.substr(0, word.find('='));
      if (std::find(options.begin(), options.end(), word) != options.end()) continue;
      if (auto near = Closest(word, options)) out.emplace_back(word, *near);
    } else if (i == 1 && !word.starts_with("-") &&
               std::find(commands.begin(), commands.end(), word) == commands.end()) {
      if (auto near = Closest(word, commands)) out.emplace_back(word, *near);
    }
  }
  return out;
}

CommandLine::CommandLine(std::span<const web::Command> extra_commands)
    : cli_("Tarnwick: links a loan officer's workstation to a credit-report provider"),
      extra_commands_(extra_commands) {
  cli_.set_version_flag("--version", std::string("tarnwick ") + TARNWICK_REVISION);
  // --help shows each option's default (the port 8470 …); subcommands take this over.
  cli_.option_defaults()->always_capture_default();
  cli_.require_subcommand(0, 1);
  AddWorkstationOptions(cli_, workstation_);

  sandbox_cmd_ =
      cli_.add_subcommand("sandbox-server", "Run the sandbox provider (a reference server)");
  sandbox_cmd_->add_option("--port", sandbox_port_, "Port on 127.0.0.1 (0: any free port)")
      ->check(CLI::Range(0, 65535));
  sandbox_cmd_->add_option("--data", sandbox_data_, "Folder with sandbox.json, Product.ini …")
      ->check(CLI::ExistingDirectory);
  CLI::Option* tls_certificate =
      sandbox_cmd_
          ->add_option("--tls-cert", sandbox_tls_certificate_,
                       "Serve https with this certificate (PEM, with its chain)")
          ->check(CLI::ExistingFile);
  sandbox_cmd_->add_option("--tls-key", sandbox_tls_key_, "The private key (PEM) of --tls-cert")
      ->check(CLI::ExistingFile)
      ->needs(tls_certificate);
  tls_certificate->needs(sandbox_cmd_->get_option("--tls-key"));
  sandbox_cmd_
      ->add_option("--report-delay", sandbox_report_delay_,
                   "Seconds a report takes to reach the mailbox after its order")
      ->check(CLI::Range(0, 86400));

  run_cmd_ =
      cli_.add_subcommand("run", "Run the agent: the control's face on 127.0.0.1 for the browser");
  web::AddRunOptions(*run_cmd_, run_options_);
  run_options_.host.extra_commands = extra_commands;

  demo_cmd_ = cli_.add_subcommand(
      "demo", "Sandbox provider and agent with a sample Point workstation, on 127.0.0.1");
  demo_cmd_
      ->add_option("--sandbox-port", demo_options_.sandbox_port, "Port of the sandbox provider")
      ->check(CLI::Range(0, 65535));
  demo_cmd_->add_option("--demo-dir", demo_dir_,
                        "The demo's own drive C: and settings (default: "
                        "$XDG_DATA_HOME/tarnwick/demo)");
  demo_cmd_->add_flag("--x12", demo_options_.x12,
                      "The demo user works with the sample X12 LOS instead of Point");
  web::AddRunOptions(*demo_cmd_, demo_options_.run);
  demo_options_.run.host.extra_commands = extra_commands;

  CLI::App* settings_cmd = cli_.add_subcommand(
      "settings", "Carry this workstation's settings to another as a registry file (.reg)");
  settings_cmd->require_subcommand(1);
  settings_export_cmd_ = settings_cmd->add_subcommand(
      "export",
      "Write the settings to FILE, replacing it (passwords and trusted servers are left out)");
  settings_export_cmd_->add_option("FILE", settings_file_, "The .reg file to write")->required();
  settings_import_cmd_ = settings_cmd->add_subcommand(
      "import", "Read FILE (an export, or the registry editor's) into the settings, all or none");
  settings_import_cmd_->add_option("FILE", settings_file_, "The .reg file to read")
      ->required()
      ->check(CLI::ExistingFile);
  settings_import_cmd_->add_flag(
      "--workstation", settings_workstation_,
      "Make FILE the settings of every user of this workstation (its administrator's "
      "workstation.reg in /etc/xdg/tarnwick): defaults under each user's own, and the "
      "settings its [Locked] section names fixed");
  settings_import_cmd_->add_flag(
      "--yes", settings_yes_,
      "Import without asking when the file moves the install folder (the folder the LOS's "
      "programs run from)");

  doctor_cmd_ = cli_.add_subcommand(
      "doctor",
      "Check this workstation (drives, Point, settings, provider, printer, chromium) "
      "with the options run would take; one line each with what to do");
  web::AddRunOptions(*doctor_cmd_, doctor_options_, /*for_doctor=*/true);

  // The shared options may also follow the command ("tarnwick run --trust URL").
  for (CLI::App* command : {sandbox_cmd_, run_cmd_, demo_cmd_, settings_cmd, settings_export_cmd_,
                            settings_import_cmd_, doctor_cmd_}) {
    command->fallthrough();
  }
}

std::optional<int> CommandLine::Parse(int argc, const char* const* argv) {
  try {
    cli_.parse(argc, argv);
    if (*run_cmd_ || *doctor_cmd_) ApplyConfigFile(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end well; a refused command line ends with 2, as the manual says,
    // whatever CLI11 numbers the refusal.
    if (cli_.exit(e) == 0) return 0;
    for (const auto& [typed, meant] : Suggestions(argc, argv)) {
      std::cerr << "tarnwick: " << typed << " is not known; did you mean " << meant << "?\n";
    }
    return 2;
  } catch (const AgentConfigError& e) {
    std::cerr << "tarnwick: " << e.what() << "\n";
    return 2;
  }
  return std::nullopt;
}

void CommandLine::ApplyConfigFile(int argc, const char* const* argv) {
  std::optional<fs::path> file;
  std::error_code ec;
  if (!workstation_.config.empty()) {
    file = workstation_.config;
  } else {
    file = DefaultAgentConfigPath();
    // The file is optional where it is looked for by default.
    if (file && !fs::exists(*file, ec)) file.reset();
  }
  // The workstation's own files, which its administrator keeps, come under the user's.
  std::vector<fs::path> system;
  for (const fs::path& folder : SystemConfigFolders()) {
    if (fs::exists(folder / "agent.conf", ec)) system.push_back(folder / "agent.conf");
  }
  std::vector<std::string> notes;
  const std::vector<SourcedConfigEntry> entries = MergeAgentConfigs(system, file, notes);
  for (const std::string& note : notes) std::cerr << "tarnwick: " << note << "\n";
  CLI::App& command = *run_cmd_ ? *run_cmd_ : *doctor_cmd_;
  std::vector<std::string> args(argv, argv + argc);
  std::vector<std::string> seen;
  for (const auto& [entry, from] : entries) {
    const std::string where = fmt::format("{} line {}", from.string(), entry.line);
    CLI::Option* option = ConfigOption(command, cli_, entry.key);
    // A setting of run's that the doctor does not look at.
    if (option == nullptr && &command == doctor_cmd_ && ConfigOption(*run_cmd_, cli_, entry.key)) {
      continue;
    }
    if (option == nullptr) {
      throw AgentConfigError(fmt::format(
          "{}: \"{}\" is not an option of tarnwick {}; see tarnwick {} --help for the names", where,
          entry.key, command.get_name(), command.get_name()));
    }
    const std::string name = option->get_name();
    const bool repeatable = option->get_expected_max() > 1;
    if (!repeatable && std::find(seen.begin(), seen.end(), name) != seen.end()) {
      throw AgentConfigError(
          fmt::format("{}: {} is set a second time; it takes one value, so keep one of the lines",
                      where, entry.key));
    }
    seen.push_back(name);
    // Each value is judged on its own, so a bad one is refused with its line.
    CommandLine trial(extra_commands_);
    const std::string argument = ConfigArgument(entry);
    const char* trial_argv[] = {"tarnwick", command.get_name().c_str(), argument.c_str()};
    try {
      trial.cli_.parse(3, trial_argv);
    } catch (const CLI::ParseError& e) {
      throw AgentConfigError(fmt::format("{}: {}", where, e.what()));
    }
    // The command line wins: the file fills only options it left unset.
    if (option->count() == 0) args.push_back(argument);
  }
  if (args.size() == static_cast<std::size_t>(argc)) return;
  std::vector<const char*> all;
  for (const auto& arg : args) all.push_back(arg.c_str());
  cli_.parse(static_cast<int>(all.size()), all.data());
}

void CommandLine::Prepare() {
  if (*demo_cmd_) {
    workstation_.demo_dir =
        demo_dir_.empty() ? DriveMap::DataFolder() / "demo" : fs::path(demo_dir_);
  }
  // Point's programs under Wine run in the prefix the drives come from.
  run_options_.host.wine.prefix = workstation_.wine_prefix;
  demo_options_.run.host.wine.prefix = workstation_.wine_prefix;
  if (*doctor_cmd_) {
    // The doctor says what is wrong with the workstation rather than refusing to look.
    try {
      drives_ = ApplyWorkstationOptions(workstation_);
    } catch (const std::exception& error) {
      setup_error_ = error.what();
    }
    return;
  }
  drives_ = ApplyWorkstationOptions(workstation_);
  run_options_.host.drives = drives_;
  demo_options_.run.host.drives = drives_;
}

int CommandLine::Run() {
  if (*run_cmd_ || *demo_cmd_) {
    // Said once at start: on the console, and at the head of the activity log.
    if (auto note = SampleTemplatesNote()) {
      std::cerr << "tarnwick: " << *note << std::endl;
      run_options_.host.log_note = *note;
      demo_options_.run.host.log_note = *note;
    }
  }
  if (*sandbox_cmd_) {
    std::optional<sandbox::SandboxTls> tls;
    if (!sandbox_tls_certificate_.empty()) {
      tls = sandbox::SandboxTls{sandbox_tls_certificate_, sandbox_tls_key_};
    }
    return sandbox::RunSandboxServer(sandbox_port_, sandbox_data_, tls,
                                     std::chrono::seconds(sandbox_report_delay_));
  }
  if (*run_cmd_) return web::RunAgent(std::move(run_options_));
  if (*demo_cmd_) return demo::RunDemo(std::move(demo_options_));
  if (*settings_export_cmd_) return ExportSettingsFile(settings_file_, std::cout, std::cerr);
  if (*settings_import_cmd_ && settings_workstation_) {
    return ImportWorkstationSettingsFile(settings_file_, std::cin, std::cout, std::cerr,
                                         settings_yes_);
  }
  if (*settings_import_cmd_)
    return ImportSettingsFile(settings_file_, std::cin, std::cout, std::cerr, settings_yes_);
  if (*doctor_cmd_) {
    return doctor::RunDoctor({workstation_.wine_prefix, setup_error_, doctor_options_.host.url,
                              doctor_options_.host.port, HostFiles(drives_),
                              doctor_options_.host.print_folder, doctor_options_.host.ca_file});
  }
  std::cout << cli_.help();
  return 0;
}

int RunCommandLine(int argc, char** argv, std::span<const web::Command> extra_commands) {
  CommandLine command_line(extra_commands);
  if (auto code = command_line.Parse(argc, argv)) return *code;
  try {
    command_line.Prepare();
  } catch (const std::exception& e) {
    std::cerr << "tarnwick: " << e.what() << "\n";
    return 2;
  }
  return command_line.Run();
}

}  // namespace tarnwick::app
