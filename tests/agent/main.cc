// The test agent: the tarnwick executable plus the commands the browser tests drive the
// face with. Built only with the tests; the shipped agent holds none of it.
#include "agent/test_hooks.h"
#include "app/commands.h"

int main(int argc, char** argv) {
  return tarnwick::app::RunCommandLine(argc, argv, tarnwick::web::TestCommands());
}
