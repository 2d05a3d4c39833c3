// Expecting the numbered run-time error (ControlError) an action must raise.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/control_error.h"

namespace tarnwick::testing {

// Runs the action and expects it to raise ControlError `number`. A test failure when it
// raises none or one of another number. Returns the error raised (its description and source
// are the caller's to check), or an error numbered 0 when none was raised.
template <typename Action>
ControlError ExpectControlError(long number, Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const ControlError& error) {
    EXPECT_EQ(error.Number(), number) << "raised instead: " << error.Description();
    return error;
  }
  ADD_FAILURE() << "no ControlError was raised; expected error " << number;
  return ControlError(0, "", "");
}

}  // namespace tarnwick::testing
