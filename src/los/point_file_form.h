// frmPointFile, the small " Select Point Borrower File" window with two panels shown one at
// a time: the borrower-file panel (what to do with a report whose record names no borrower
// file) and the report-type panel (Joint or Separate for an order whose applicants' last
// names differ).
#pragma once

#include <string>

#include "ui/form.h"

namespace tarnwick {

class Button;
class CheckBox;
class ComboBox;
class Frame;
class Label;
class OptionButton;

inline constexpr const char* kPointFileCaption = " Select Point Borrower File";
inline constexpr const char* kBorrowerFileDescription =
    "The file for this borrower does not contain a path to the Point borrower file. You can "
    "either create a new borrower file, search for an exist borrower file, or do nothing.   If "
    "you choose to do nothing now, the liabilities can be manually imported later.";
inline constexpr const char* kBorrowerFileQuestion = "Do you wish to:";
inline constexpr const char* kBorrowerFileChoices[] = {
    "Create a new Point Borrower file automatically",
    "Search for an existing Point Borrower File",
    "Do nothing now, and manually import the file later",
};
inline constexpr const char* kReportTypeDescription =
    "The Applicant and Coapplicant last names for this file are different.  Please select a "
    "report type for this request:";
inline constexpr const char* kReportTypeAlways =
    "Always use this report type if last names are different";

class frmPointFile : public Form {
 public:
  enum class Panel { kBorrowerFile, kReportType };

  explicit frmPointFile(EventLoop* loop);

  // Shows one panel and sizes the window to it: the panel's width, its height plus 500
  // twips, the panel at the top left corner.
  void ShowPanel(Panel panel);

  // Borrower-file panel. The description names the borrower: "borrower (NAME) does".
  void SetBorrowerName(const std::string& borrower_name);
  // The index of the option chosen when OK was pressed, "" when none was.
  const std::string& Choice() const { return choice_; }

  // Report-type panel: "Joint" or "Separate", and whether to keep it.
  std::string ReportType() const;
  bool AlwaysUseReportType() const;

 private:
  void cmdOK_Click();
  void cmdReportTypeOK_Click();

  Frame& borrower_panel_;
  Frame& report_type_panel_;
  Label& description_;
  ComboBox& report_type_;
  CheckBox& always_use_;
  std::string choice_;
};

}  // namespace tarnwick
