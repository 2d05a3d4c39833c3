// Formatting of the control's common error report.
#include "support/control_error.h"

#include <fmt/format.h>

#include <filesystem>

namespace tarnwick {

// Builds the one-line error report text and maps any exception onto a ControlError. Both overloads
// produce the same text, and the second takes its number, description and source from the error.
std::string FormatErrorReport(long number, const std::string& description, const std::string& step,
                              const std::string& procedure, const std::string& source) {
  return fmt::format("Error {}: {} in {}.{}:{}", number, description, step, procedure, source);
}

std::string FormatErrorReport(const ControlError& error, const std::string& step,
                              const std::string& procedure) {
  return FormatErrorReport(error.Number(), error.Description(), step, procedure, error.Source());
}

ControlError AsControlError(const std::exception& error) {
  // A ControlError keeps its own number, description and source.
  if (const auto* own = dynamic_cast<const ControlError*>(&error)) return *own;
  if (dynamic_cast<const std::filesystem::filesystem_error*>(&error) != nullptr) {
    // The description is the exception's what(), and the source is fixed.
    return ControlError(kErrPathFileAccess, error.what(), "Tarnwick");
  }
  return ControlError(kErrInvalidProcedureCall, error.what(), "Tarnwick");
}

}  // namespace tarnwick
