// The control's common error: a number, a description and a source, as the
// procedures of the control raise and report them.
#pragma once

#include <stdexcept>
#include <string>

namespace tarnwick {

class ControlError : public std::runtime_error {
 public:
  ControlError(long number, std::string description, std::string source)
      : std::runtime_error(description),
        number_(number),
        description_(std::move(description)),
        source_(std::move(source)) {}

  long Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }

 private:
  long number_;
  std::string description_;
  std::string source_;
};

// Error numbers the control raises itself or passes on from its run time.
inline constexpr long kErrSubscriptOutOfRange = 9;
inline constexpr long kErrObjectNotSet = 91;
inline constexpr long kErrComplexXPath = 1020;
// The DOM's general failure: an XPath it cannot compile, a name it cannot give a node, a
// node it cannot append.
inline constexpr long kErrXmlDom = -2147467259;

// "Error N: description in Step.Procedure:Source", the text of the message box that
// reports an error caught in a procedure. Where a procedure keeps no step, pass the
// literal as step and an empty procedure: "Timer.Timeout:" is step "Timer", procedure
// "Timeout".
std::string FormatErrorReport(long number, const std::string& description, const std::string& step,
                              const std::string& procedure, const std::string& source);
std::string FormatErrorReport(const ControlError& error, const std::string& step,
                              const std::string& procedure);

// The title of that message box.
inline constexpr const char* kErrorReportTitle = "An Error has occurred";

// Run-time error numbers the control's procedures raise as its run time did.
inline constexpr long kErrInvalidProcedureCall = 5;    // "Invalid procedure call or argument"
inline constexpr long kErrOverflow = 6;                // "Overflow"
inline constexpr long kErrTypeMismatch = 13;           // "Type mismatch"
inline constexpr long kErrPermissionDenied = 70;       // "Permission denied"
inline constexpr long kErrPathFileAccess = 75;         // "Path/File access error"
inline constexpr long kErrInvalidFileFormat = 321;     // "Invalid file format"
inline constexpr long kErrInvalidPropertyValue = 380;  // "Invalid property value"
inline constexpr long kErrInvalidArrayIndex = 381;     // "Invalid property array index"

// A failure that is not one of the control's own errors, as the error reports show it: a
// file-system failure as the file-access error, anything else as an invalid call.
ControlError AsControlError(const std::exception& error);

}  // namespace tarnwick
