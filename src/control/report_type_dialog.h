// The borrower-file window in its report-type view: when the applicants' last names differ,
// the person picks a joint or a separate report and may make that choice the rule.
#pragma once

#include <string>

#include "ui/controls.h"

namespace tarnwick {

class ReportTypeDialog : public Form {
 public:
  ReportTypeDialog();

  // The entry picked ("Joint" or "Separate"); "" when the window was closed without OK.
  const std::string& Choice() const { return choice_; }
  // "Always use this report type if last names are different" was ticked.
  bool AlwaysUse() const { return always_use_; }

 private:
  void OKButton_Click();

  ListBox& types_;
  CheckBox& always_;
  std::string choice_;
  bool always_use_ = false;
};

}  // namespace tarnwick
