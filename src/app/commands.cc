// Command line of the tarnwick executable (CLI11).
#include "app/commands.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace tarnwick::app {

int RunCommandLine(int argc, char** argv) {
  CLI::App cli{"Tarnwick: links a loan officer's workstation to a credit-report provider"};
  cli.set_version_flag("--version", std::string("tarnwick ") + TARNWICK_REVISION);
  cli.require_subcommand(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (cli.get_subcommands().empty()) {
    std::cout << cli.help();
  }
  return 0;
}

}  // namespace tarnwick::app
