#include "support/step_trail.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick {
namespace {

// A callee that marks two steps and fails at the second when asked to.
void Callee(StepTrail& steps, bool fail) {
  StepTrail::Scope step(steps);
  step.Mark("GetFileName");
  step.Mark("SaveImportFile");
  if (fail) throw std::runtime_error("disk full");
}

TEST(StepTrailTest, ACalleesStepsLastWhileItRunsAndStayWhenItFails) {
  StepTrail steps;
  steps.Mark("ProcessReport");
  Callee(steps, false);
  EXPECT_EQ(steps.Current(), "ProcessReport");

  try {
    Callee(steps, true);
    FAIL() << "no error";
  } catch (const std::runtime_error&) {
    EXPECT_EQ(steps.Current(), "SaveImportFile");
  }

  // A callee that returns inside a caught failure of its own gives its caller's step back.
  steps.Mark("Postlinking");
  try {
    throw std::runtime_error("earlier");
  } catch (const std::runtime_error&) {
    Callee(steps, false);
  }
  EXPECT_EQ(steps.Current(), "Postlinking");
}

}  // namespace
}  // namespace tarnwick
