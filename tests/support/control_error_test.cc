// The common error report text.
#include "support/control_error.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The report layout is "Error number: description in procedure.step:source", and the ControlError
// overload takes the number, description and source from the error object.
TEST(ControlErrorTest, ReportNamesNumberStepProcedureAndSource) {
  ControlError error(kErrComplexXPath, "Complex XPath Statements will currently not work",
                     "CreateChildNodeEx");
  EXPECT_EQ(FormatErrorReport(error, "LoadExportFile", "ScanTimer"),
            "Error 1020: Complex XPath Statements will currently not work in "
            "LoadExportFile.ScanTimer:CreateChildNodeEx");
  // An empty source still leaves the trailing colon, so the layout stays the same whatever is
  // passed.
  EXPECT_EQ(FormatErrorReport(5, "Invalid procedure call", "Timer", "Timeout", ""),
            "Error 5: Invalid procedure call in Timer.Timeout:");
}

}  // namespace
}  // namespace tarnwick
