// The tarnwick executable: parses the command line and runs the chosen command.
#include <malloc.h>

#include "app/commands.h"
#include "platform/process_hardening.h"

int main(int argc, char** argv) {
  tarnwick::HardenProcess();
  // A big answer or report lives in memory of its own, handed back to the system the moment
  // it is freed, whichever control's thread frees it: the threshold is fixed, so the
  // allocator never starts keeping buffers of many megabytes in its pools after freeing one.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
  return tarnwick::app::RunCommandLine(argc, argv);
}
