// The desktop session's bus in tests: tests that need one run under a bus of their own
// (tests/desktop/on_session_bus).
#pragma once

#include <gtest/gtest.h>

namespace tarnwick::testing {

// Tests named "…OnSessionBus…" run where tests/desktop/on_session_bus started a session bus
// with an unlocked keyring; elsewhere they are skipped (ctest runs them there as well).
#define TARNWICK_NEEDS_SESSION_BUS()                                                      \
  do {                                                                                    \
    if (!::tarnwick::testing::OnTestSessionBus())                                         \
      GTEST_SKIP() << "runs under tests/desktop/on_session_bus (ctest: desktop_session)"; \
  } while (false)

bool OnTestSessionBus();

}  // namespace tarnwick::testing
