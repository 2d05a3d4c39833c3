// The tarnwick executable: parses the command line and runs the chosen command.
#include "app/commands.h"
#include "platform/process_hardening.h"

int main(int argc, char** argv) {
  tarnwick::HardenProcess();
  return tarnwick::app::RunCommandLine(argc, argv);
}
