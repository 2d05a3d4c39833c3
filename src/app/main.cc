// The tarnwick executable: parses the command line and runs the chosen command.
#include "app/commands.h"

int main(int argc, char** argv) {
  return tarnwick::app::RunCommandLine(argc, argv);
}
