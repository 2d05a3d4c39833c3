// frmPointFile's controls, panel layout and handlers.
#include "los/point_file_form.h"

#include "ui/controls.h"

namespace tarnwick {
namespace {

// Added to the shown panel's height to give the window's height.
constexpr long kPanelHeightMargin = 500;

}  // namespace

// Members are initialized in declaration order, which matches the order in which these controls
// are added.
frmPointFile::frmPointFile(EventLoop* loop)
    : Form("frmPointFile", loop),
      borrower_panel_(Add<Frame>("fraBorrowerFile")),
      report_type_panel_(Add<Frame>("fraReportType")),
      description_(Add<Label>("lblDescription")),
      report_type_(Add<ComboBox>("cmbReportType")),
      always_use_(Add<CheckBox>("chkAlwaysUse")) {
  SetCaption(kPointFileCaption);

  // The borrower-file panel.
  borrower_panel_.Move(0, 0, 5295, 3015);
  // Positions are in twips and are relative to the container each control is given.
  description_.SetContainer(&borrower_panel_);
  description_.SetCaption(kBorrowerFileDescription);
  description_.Move(120, 120, 5055, 1095);
  auto& question = Add<Frame>("Frame1");
  question.SetContainer(&borrower_panel_);
  question.SetCaption(kBorrowerFileQuestion);
  question.Move(120, 1260, 5055, 1215);
  // The three buttons share the name optBRW with indexes 0 to 2; cmdOK_Click turns the chosen
  // index into Choice().
  for (int i = 0; i < 3; ++i) {
    auto& option = Add<OptionButton>("optBRW", i);
    option.SetContainer(&question);
    option.SetCaption(kBorrowerFileChoices[i]);
    // The buttons stand 300 twips apart, at tops of 240, 540 and 840.
    option.Move(120, 240 + 300 * i, 4815, 255);
  }
  auto& ok = Add<Button>("cmdOK");
  ok.SetContainer(&borrower_panel_);
  ok.SetCaption("OK");
  ok.SetDefault(true);
  ok.Move(3975, 2580, 1200, 375);
  ok.OnClick([this] { cmdOK_Click(); });

  // The report-type panel.
  report_type_panel_.Move(0, 0, 5295, 2055);
  auto& type_label = Add<Label>("lblReportType");
  type_label.SetContainer(&report_type_panel_);
  type_label.SetCaption(kReportTypeDescription);
  type_label.Move(120, 120, 5055, 615);
  report_type_.SetContainer(&report_type_panel_);
  report_type_.AddItem("Joint");
  report_type_.AddItem("Separate");
  report_type_.Move(120, 780, 2415, 315);
  always_use_.SetContainer(&report_type_panel_);
  always_use_.SetCaption(kReportTypeAlways);
  always_use_.Move(120, 1200, 5055, 255);
  auto& type_ok = Add<Button>("cmdReportTypeOK");
  type_ok.SetContainer(&report_type_panel_);
  type_ok.SetCaption("OK");
  type_ok.Move(3975, 1560, 1200, 375);
  type_ok.OnClick([this] { cmdReportTypeOK_Click(); });

  // Both panels sit at the top left corner, so only the panel made visible here is seen.
  ShowPanel(Panel::kBorrowerFile);
}

void frmPointFile::ShowPanel(Panel panel) {
  Frame& shown = panel == Panel::kBorrowerFile ? borrower_panel_ : report_type_panel_;
  Frame& hidden = panel == Panel::kBorrowerFile ? report_type_panel_ : borrower_panel_;
  hidden.SetVisible(false);
  shown.SetVisible(true);
  shown.SetLeft(0);
  shown.SetTop(0);
  SetWidth(shown.Width());
  SetHeight(shown.Height() + kPanelHeightMargin);
  // The default button follows the shown panel, so Enter presses that panel's OK.
  Get<Button>("cmdOK").SetDefault(panel == Panel::kBorrowerFile);
  Get<Button>("cmdReportTypeOK").SetDefault(panel == Panel::kReportType);
  // Each time the report-type panel is shown, its selection goes back to the first item, "Joint".
  if (panel == Panel::kReportType) report_type_.SetListIndex(0);
}

void frmPointFile::SetBorrowerName(const std::string& borrower_name) {
  std::string text = kBorrowerFileDescription;
  const std::string from = "borrower does";
  const std::string to = "borrower (" + borrower_name + ") does";
  // The search resumes after the inserted text, so a borrower name that itself contains "borrower
  // does" is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  description_.SetCaption(text);
}

std::string frmPointFile::ReportType() const {
  return report_type_.Text();
}

bool frmPointFile::AlwaysUseReportType() const {
  return always_use_.Checked();
}

void frmPointFile::cmdOK_Click() {
  // Cleared first so that OK with no option set gives "". When several options read as set, the
  // highest index wins.
  choice_.clear();
  for (int i = 0; i < 3; ++i) {
    if (Get<OptionButton>("optBRW", i).Value()) choice_ = std::to_string(i);
  }
  Hide();
}

void frmPointFile::cmdReportTypeOK_Click() {
  // This only hides the window; the caller reads ReportType and AlwaysUseReportType afterwards.
  Hide();
}

}  // namespace tarnwick
