// The control's face as typed pieces: every child control MainForm shows, the order panel's
// controls grouped, and the verbs the behaviours use to change the face. Built once with the
// form; code outside the building takes these pieces instead of finding controls by name.
#pragma once

#include <array>
#include <string_view>

#include "ui/controls.h"

namespace tarnwick {

// The order panel: the product choice and the payment card fields, shown by the order
// readers and stacked by the panel's layout.
struct OrderPanel {
  Label& lblDescription;
  ComboBox& cmbProducts;
  CheckBox& chkUseCreditCard;
  Frame& frmCC;
  // Inside frmCC: the captions Card, Name, Expires, Account (control array lblCC).
  std::array<Label*, 4> lblCC;
  ComboBox& cmbCCCardType;
  TextBox& txtCCAcount;
  TextBox& txtCCName;
  ComboBox& cmbCCExpiresMonth;
  ComboBox& cmbCCExpiresYear;
  Button& btnSubmit;
};

struct MainFace {
  Label& lblStatus;
  Label& lblError;
  OrderPanel order;
  Button& btnContinue;
  Button& Command1;
  Label& lblHelp;
  Label& lblSetup;
  Label& lblHistory;
  Label& lblRevision;
  Timer& ScanTimer;

  // Adds the face's controls to `form` (the control itself) and returns them.
  static MainFace Build(Form& form);

  // The status line's text.
  void ShowStatus(std::string_view text);
  // The error line, in red and shown.
  void ShowError(std::string_view text);
  // No more scan ticks until scanning resumes.
  void StopScanning();
  // The face of scanning again: the continue button gone, the status line back to its
  // normal look, the error line hidden.
  void ResumeScanning();
};

}  // namespace tarnwick
