// Whether the tests run on the test session bus.
#include "testing/session_bus.h"

#include <cstdlib>
#include <string>

namespace tarnwick::testing {

bool OnTestSessionBus() {
  const char* marker = std::getenv("TARNWICK_TEST_SESSION_BUS");
  return marker != nullptr && std::string(marker) == "1";
}

}  // namespace tarnwick::testing
