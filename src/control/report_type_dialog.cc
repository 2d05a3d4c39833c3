// The report-type view of the borrower-file window.
#include "control/report_type_dialog.h"

#include "control/order_request.h"

namespace tarnwick {

// Builds the report-type view: the list holds the joint and the separate report type, with the
// first preselected, and OK is the default button wired to OKButton_Click.
ReportTypeDialog::ReportTypeDialog()
    : Form("frmPointFile"), types_(Add<ListBox>("lstFiles")), always_(Add<CheckBox>("chkAlways")) {
  SetCaption("Applicant Last Names are Different");
  Move(0, 0, 5400, 3300);
  auto& text = Add<Label>("lblInfo");
  text.SetCaption(
      "The Applicant and Coapplicant last names for this file are different.  Please select a "
      "report type for this request:");
  text.Move(120, 120, 5040, 615);
  types_.Move(120, 840, 5040, 735);
  types_.AddItem(std::string(kJointReport));
  types_.AddItem(std::string(kSeparateReport));
  // Joint is selected from the start, so pressing OK without touching the list picks it.
  types_.SetListIndex(0);
  always_.SetCaption("Always use this report type if last names are different");
  always_.Move(120, 1740, 5040, 255);
  auto& ok = Add<Button>("OKButton");
  ok.SetCaption("OK");
  ok.SetDefault(true);
  ok.Move(3960, 2280, 1200, 375);
  ok.OnClick([this] { OKButton_Click(); });
}

// Reads the list text at the selected index, or "" when nothing is selected. Closing the window
// any other way leaves choice_ as it was, so Choice() stays "" on a fresh dialog.
void ReportTypeDialog::OKButton_Click() {
  choice_ = types_.ListIndex() >= 0 ? types_.List(types_.ListIndex()) : std::string();
  always_use_ = always_.Value() == kChecked;
  Hide();
}

}  // namespace tarnwick
