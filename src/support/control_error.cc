// Formatting of the control's common error report.
#include "support/control_error.h"

#include <fmt/format.h>

namespace tarnwick {

std::string FormatErrorReport(long number, const std::string& description, const std::string& step,
                              const std::string& procedure, const std::string& source) {
  return fmt::format("Error {}: {} in {}.{}:{}", number, description, step, procedure, source);
}

std::string FormatErrorReport(const ControlError& error, const std::string& step,
                              const std::string& procedure) {
  return FormatErrorReport(error.Number(), error.Description(), step, procedure, error.Source());
}

}  // namespace tarnwick
