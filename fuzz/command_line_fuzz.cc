// The command-line splitter, and quoting: every argument quoted arrives whole.
#include "fuzz/fuzz_input.h"
#include "platform/process_start.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)SplitCommandLine(fuzz::Text(data, size));
  const std::vector<std::string> arguments = fuzz::Fields(data, size, 4);
  std::string line = "program";
  for (const std::string& argument : arguments) line += " " + QuoteCommandArgument(argument);
  const std::vector<std::string> split = SplitCommandLine(line);
  // Splitting must give back "program" followed by each field unchanged; otherwise Require aborts.
  fuzz::Require(split.size() == arguments.size() + 1);
  for (size_t i = 0; i < arguments.size(); ++i) fuzz::Require(split[i + 1] == arguments[i]);
  return 0;
}
