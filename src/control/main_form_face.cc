// The child controls of the control's face, where they sit (twips, 15 to a pixel), and the
// face's verbs.
#include <fmt/format.h>

#include <array>

#include "control/main_face.h"
#include "control/main_form.h"

namespace tarnwick {

namespace {

// The face is 7200 by 5400 twips (480 by 360 pixels at 15 twips a pixel); kInner, 7200 - 2 * 120 =
// 6960, is the width of a full row between the two margins.
constexpr long kFaceWidth = 7200;
constexpr long kMargin = 120;
constexpr long kInner = kFaceWidth - 2 * kMargin;

}  // namespace

// Controls this method does not hide start visible: the status line, the links along the bottom
// and the revision label. The error line, the order panel and the three buttons wait hidden until
// the behaviours show them.
MainFace MainFace::Build(Form& form) {
  form.Move(0, 0, kFaceWidth, 5400);

  auto& status = form.Add<Label>("lblStatus");
  status.Move(kMargin, kMargin, kInner, 735);
  status.SetFontSize(14);
  status.SetCaption(MainForm::kWelcomeText);

  auto& error = form.Add<Label>("lblError");
  error.Move(kMargin, 900, kInner, 300);
  error.SetCaption("No Errors");
  error.SetVisible(false);

  // The order panel: shown by the order readers, stacked by LayoutOrderPanel.
  auto& description = form.Add<Label>("lblDescription");
  description.Move(kMargin, 1260, kInner, 495);
  description.SetCaption("Description");
  description.SetVisible(false);

  auto& products = form.Add<ComboBox>("cmbProducts");
  products.Move(kMargin, 1860, kInner, 315);
  products.SetVisible(false);

  auto& use_card = form.Add<CheckBox>("chkUseCreditCard");
  use_card.Move(kMargin, 2280, 3000, 255);
  use_card.SetCaption("Pay By Credit Card");
  use_card.SetVisible(false);

  auto& card_frame = form.Add<Frame>("frmCC");
  card_frame.Move(kMargin, 2640, kInner, 1740);
  card_frame.SetCaption("Credit Card Information");
  card_frame.SetVisible(false);

  // Inside the frame: a label column and a field column, four rows.
  const char* captions[] = {"Card:", "Name:", "Expires:", "Account:"};
  // The rows follow the array order Card, Name, Expires, Account, not the screen order. Account's
  // label at 660 sits beside the account field at 630, and Name's at 1020 beside the name field at
  // 990; each label is 30 twips below its field's top.
  const long rows[] = {300, 1020, 1380, 660};
  std::array<Label*, 4> card_labels{};
  for (int i = 0; i < 4; ++i) {
    // The four labels form the control array lblCC, told apart by i; card_labels keeps their
    // pointers in that same index order for OrderPanel.lblCC.
    auto& label = form.Add<Label>("lblCC", i);
    label.SetContainer(&card_frame);
    label.Move(120, rows[i], 1000, 255);
    label.SetCaption(captions[i]);
    card_labels[static_cast<size_t>(i)] = &label;
  }
  auto& card_type = form.Add<ComboBox>("cmbCCCardType");
  card_type.SetContainer(&card_frame);
  card_type.Move(1200, 270, 2600, 315);
  auto& account = form.Add<TextBox>("txtCCAcount");
  account.SetContainer(&card_frame);
  account.Move(1200, 630, 2600, 315);
  account.SetMaxLength(19);
  auto& name = form.Add<TextBox>("txtCCName");
  name.SetContainer(&card_frame);
  name.Move(1200, 990, 4000, 315);
  auto& month = form.Add<ComboBox>("cmbCCExpiresMonth");
  month.SetContainer(&card_frame);
  month.Move(1200, 1350, 2200, 315);
  // The year box shares the month box's row: the month box ends at 1200 + 2200 = 3400, and the
  // year box starts at 3500.
  auto& year = form.Add<ComboBox>("cmbCCExpiresYear");
  year.SetContainer(&card_frame);
  year.Move(3500, 1350, 1200, 315);

  auto& submit = form.Add<Button>("btnSubmit");
  submit.Move(kMargin, 4500, 1500, 375);
  submit.SetCaption("Submit");
  submit.SetVisible(false);

  auto& resume = form.Add<Button>("btnContinue");
  // The continue button takes the same top, 1260, as lblDescription. OfferContinue shows it and
  // ResumeScanning hides it.
  resume.Move(kMargin, 1260, 2200, 375);
  resume.SetCaption("Continue Scanning");
  resume.SetVisible(false);

  auto& command1 = form.Add<Button>("Command1");
  // Command1 is set against the right edge with a 300-twip gap: it starts at 7200 - 1500 = 5700
  // and ends at 6900.
  command1.Move(kFaceWidth - 1500, 1260, 1200, 375);
  command1.SetCaption("Command1");
  command1.SetVisible(false);

  // The links along the bottom.
  auto& help = form.Add<Label>("lblHelp");
  help.Move(kMargin, 5040, 2200, 255);
  help.SetCaption("Instructions and Help");
  help.SetFontUnderline(true);
  help.SetForeColor(kColorHighlight);

  auto& setup = form.Add<Label>("lblSetup");
  setup.Move(2500, 5040, 700, 255);
  setup.SetCaption("Setup");
  setup.SetFontUnderline(true);
  setup.SetForeColor(kColorHighlight);

  // The order history of the workstation: there whatever the settings lock says.
  auto& history = form.Add<Label>("lblHistory");
  history.Move(3300, 5040, 900, 255);
  history.SetCaption("History");
  history.SetFontUnderline(true);
  history.SetForeColor(kColorHighlight);
  history.SetToolTipText("Today's orders and their reports");

  auto& revision = form.Add<Label>("lblRevision");
  // The revision label fills the rest of the bottom row: 7200 - 4380 - 120 = 2700 twips wide,
  // ending at the right margin like the full rows.
  revision.Move(4380, 5040, kFaceWidth - 4380 - kMargin, 255);
  revision.SetCaption("Revision:");
  revision.SetForeColor(kColorGrayText);

  auto& timer = form.Add<Timer>("ScanTimer");
  // Ticks come every 1000 ms from the moment the face is built. MailboxPollSeconds derives its
  // figure from this interval, and StopScanning is the only verb here that disables the timer.
  timer.SetInterval(1000);
  timer.SetEnabled(true);

  return MainFace{.lblStatus = status,
                  .lblError = error,
                  .order = {.lblDescription = description,
                            .cmbProducts = products,
                            .chkUseCreditCard = use_card,
                            .frmCC = card_frame,
                            .lblCC = card_labels,
                            .cmbCCCardType = card_type,
                            .txtCCAcount = account,
                            .txtCCName = name,
                            .cmbCCExpiresMonth = month,
                            .cmbCCExpiresYear = year,
                            .btnSubmit = submit},
                  .btnContinue = resume,
                  .Command1 = command1,
                  .lblHelp = help,
                  .lblSetup = setup,
                  .lblHistory = history,
                  .lblRevision = revision,
                  .ScanTimer = timer};
}

void MainFace::ShowStatus(std::string_view text) {
  lblStatus.SetCaption(std::string(text));
}

// The colour is set on every call because ShowNote turns a non-alarm note black afterwards;
// without this, an error shown after such a note would stay black.
void MainFace::ShowError(std::string_view text) {
  lblError.SetCaption(std::string(text));
  lblError.SetForeColor(kColorRed);
  lblError.SetVisible(true);
}

void MainFace::StopScanning() {
  ScanTimer.SetEnabled(false);
}

// Only the look is put back: the status line gets the size 14 and black it had before
// ShowServerError turned it red. btnContinue_Click sends kContinue to the scan cycle before
// calling this, and ScanTimer is not touched here.
void MainFace::ResumeScanning() {
  btnContinue.SetVisible(false);
  lblStatus.SetFontSize(14);
  lblStatus.SetForeColor(kColorBlack);
  lblError.SetVisible(false);
}

void MainForm::FillExpiryLists() {
  static constexpr const char* kMonths[] = {"01 - January", "02 - February", "03 - March",
                                            "04 - April",   "05 - May",      "06 - June",
                                            "07 - July",    "08 - August",   "09 - September",
                                            "10 - October", "11 - November", "12 - December"};
  ComboBox& month = face_.order.cmbCCExpiresMonth;
  month.Clear();
  for (const char* name : kMonths) month.AddItem(name);
  // This month: the earliest a card may expire and still be taken.
  const std::tm now = services_.clock.LocalNow();
  // tm_mon counts months from 0, which matches the list's order: a tm_mon of 2 selects "03 -
  // March".
  month.SetListIndex(now.tm_mon);

  // The current calendar year and the seven after it.
  ComboBox& year = face_.order.cmbCCExpiresYear;
  year.Clear();
  // tm_year counts years from 1900. The loop adds eight entries, first through first + 7, and
  // index 0 selects the current year.
  int first = now.tm_year + 1900;
  for (int y = first; y < first + 8; ++y) year.AddItem(std::to_string(y));
  year.SetListIndex(0);
}

void MainForm::FillDefaultCardTypes() {
  Session& session = state_.session;
  // AcceptedCardTypes and the combo are cleared and refilled in the same pass over this table. An
  // index into the combo is therefore also an index into AcceptedCardTypes, both in the table's
  // iteration order.
  session.CardTypesByCode = {
      {"MC", "Mastercard"}, {"VISA", "Visa"}, {"DISC", "Discover"}, {"AMEX", "American Express"}};
  session.AcceptedCardTypes.clear();
  ComboBox& card_type = face_.order.cmbCCCardType;
  card_type.Clear();
  for (const auto& [code, name] : session.CardTypesByCode) {
    session.AcceptedCardTypes.push_back(name);
    card_type.AddItem(name);
  }
  // Index 1 selects the second name in the table's iteration order, whichever card type that is.
  card_type.SetListIndex(1);
}

void MainForm::ShowRevision() {
  Label& revision = face_.lblRevision;
  // Caption and colour are recomputed from DebugMode on every call, so each toggle by
  // lblRevision_DblClick shows at once: red with " (Debug Mode)" in debug mode, gray without.
  std::string caption = fmt::format("Revision: {}", TARNWICK_REVISION);
  if (state_.DebugMode) caption += " (Debug Mode)";
  revision.SetCaption(caption);
  revision.SetForeColor(state_.DebugMode ? kColorRed : kColorGrayText);
}

}  // namespace tarnwick
