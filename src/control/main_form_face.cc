// The child controls of the control's face and where they sit (twips, 15 to a pixel).
#include <fmt/format.h>

#include "control/main_form.h"

namespace tarnwick {

namespace {

constexpr long kFaceWidth = 7200;
constexpr long kMargin = 120;
constexpr long kInner = kFaceWidth - 2 * kMargin;

}  // namespace

void MainForm::BuildFace() {
  Move(0, 0, kFaceWidth, 5400);

  auto& status = Add<Label>("lblStatus");
  status.Move(kMargin, kMargin, kInner, 735);
  status.SetFontSize(14);
  status.SetCaption(kWelcomeText);

  auto& error = Add<Label>("lblError");
  error.Move(kMargin, 900, kInner, 300);
  error.SetCaption("No Errors");
  error.SetVisible(false);

  // The order panel: shown by the order readers, stacked by LayoutOrderPanel.
  auto& description = Add<Label>("lblDescription");
  description.Move(kMargin, 1260, kInner, 495);
  description.SetCaption("Description");
  description.SetVisible(false);

  auto& products = Add<ComboBox>("cmbProducts");
  products.Move(kMargin, 1860, kInner, 315);
  products.SetVisible(false);

  auto& use_card = Add<CheckBox>("chkUseCreditCard");
  use_card.Move(kMargin, 2280, 3000, 255);
  use_card.SetCaption("Pay By Credit Card");
  use_card.SetVisible(false);

  auto& card_frame = Add<Frame>("frmCC");
  card_frame.Move(kMargin, 2640, kInner, 1740);
  card_frame.SetCaption("Credit Card Information");
  card_frame.SetVisible(false);

  // Inside the frame: a label column and a field column, four rows.
  const char* captions[] = {"Card:", "Name:", "Expires:", "Account:"};
  const long rows[] = {300, 1020, 1380, 660};
  for (int i = 0; i < 4; ++i) {
    auto& label = Add<Label>("lblCC", i);
    label.SetContainer(&card_frame);
    label.Move(120, rows[i], 1000, 255);
    label.SetCaption(captions[i]);
  }
  auto& card_type = Add<ComboBox>("cmbCCCardType");
  card_type.SetContainer(&card_frame);
  card_type.Move(1200, 270, 2600, 315);
  auto& account = Add<TextBox>("txtCCAcount");
  account.SetContainer(&card_frame);
  account.Move(1200, 630, 2600, 315);
  account.SetMaxLength(19);
  auto& name = Add<TextBox>("txtCCName");
  name.SetContainer(&card_frame);
  name.Move(1200, 990, 4000, 315);
  auto& month = Add<ComboBox>("cmbCCExpiresMonth");
  month.SetContainer(&card_frame);
  month.Move(1200, 1350, 2200, 315);
  auto& year = Add<ComboBox>("cmbCCExpiresYear");
  year.SetContainer(&card_frame);
  year.Move(3500, 1350, 1200, 315);

  auto& submit = Add<Button>("btnSubmit");
  submit.Move(kMargin, 4500, 1500, 375);
  submit.SetCaption("Submit");
  submit.SetVisible(false);

  auto& resume = Add<Button>("btnContinue");
  resume.Move(kMargin, 1260, 2200, 375);
  resume.SetCaption("Continue Scanning");
  resume.SetVisible(false);
  resume.OnClick([this] { btnContinue_Click(); });

  auto& command1 = Add<Button>("Command1");
  command1.Move(kFaceWidth - 1500, 1260, 1200, 375);
  command1.SetCaption("Command1");
  command1.SetVisible(false);
  command1.OnClick([this] { Command1_Click(); });

  // The links along the bottom.
  auto& help = Add<Label>("lblHelp");
  help.Move(kMargin, 5040, 2200, 255);
  help.SetCaption("Instructions and Help");
  help.SetFontUnderline(true);
  help.SetForeColor(kColorHighlight);
  help.OnClick([this] { lblHelp_Click(); });

  auto& setup = Add<Label>("lblSetup");
  setup.Move(2500, 5040, 900, 255);
  setup.SetCaption("Setup");
  setup.SetFontUnderline(true);
  setup.SetForeColor(kColorHighlight);

  auto& revision = Add<Label>("lblRevision");
  revision.Move(3600, 5040, kFaceWidth - 3600 - kMargin, 255);
  revision.SetCaption("Revision:");
  revision.SetForeColor(kColorGrayText);
  revision.OnDblClick([this] { lblRevision_DblClick(); });

  auto& timer = Add<Timer>("ScanTimer");
  timer.SetInterval(1000);
  timer.SetEnabled(true);
}

void MainForm::FillExpiryLists() {
  static constexpr const char* kMonths[] = {"01 - January", "02 - February", "03 - March",
                                            "04 - April",   "05 - May",      "06 - June",
                                            "07 - July",    "08 - August",   "09 - September",
                                            "10 - October", "11 - November", "12 - December"};
  auto& month = Get<ComboBox>("cmbCCExpiresMonth");
  month.Clear();
  for (const char* name : kMonths) month.AddItem(name);
  month.SetListIndex(0);

  // The current calendar year and the seven after it.
  auto& year = Get<ComboBox>("cmbCCExpiresYear");
  year.Clear();
  int first = services_.clock.LocalNow().tm_year + 1900;
  for (int y = first; y < first + 8; ++y) year.AddItem(std::to_string(y));
  year.SetListIndex(0);
}

void MainForm::FillCardTypes() {
  state_.CardTypesByCode = {
      {"MC", "Mastercard"}, {"VISA", "Visa"}, {"DISC", "Discover"}, {"AMEX", "American Express"}};
  state_.AcceptedCardTypes.clear();
  auto& card_type = Get<ComboBox>("cmbCCCardType");
  card_type.Clear();
  for (const auto& [code, name] : state_.CardTypesByCode) {
    state_.AcceptedCardTypes.push_back(name);
    card_type.AddItem(name);
  }
  card_type.SetListIndex(1);
}

void MainForm::ShowRevision() {
  auto& revision = Get<Label>("lblRevision");
  std::string caption = fmt::format("Revision: {}", TARNWICK_REVISION);
  if (state_.DebugMode) caption += " (Debug Mode)";
  revision.SetCaption(caption);
  revision.SetForeColor(state_.DebugMode ? kColorRed : kColorGrayText);
}

}  // namespace tarnwick
