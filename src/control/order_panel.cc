// The order panel: the product choice, the payment card fields and Submit, stacked under
// the order's description; the card-number box's keys and edits; what Submit adds to the
// order before it is sent; the Setup link.
#include <algorithm>
#include <vector>

#include "control/main_form.h"
#include "control/order_request.h"
#include "los/point_export.h"
#include "los/point_file_form.h"
#include "server/login_dialog.h"
#include "server/product_file.h"
#include "server/submit_answer.h"
#include "settings/desktop_shortcut.h"

namespace tarnwick {

namespace {

// Example: a description at top 200 with height 300 puts the next visible part at 600.
constexpr long kPanelGap = 100;  // twips between the stacked parts
constexpr const char* kCardEntryErrorText = "Error in Credit Card Entry:";

// Copies the list's entries in index order, for the card reformatter.
std::vector<std::string> ItemsOf(const ComboBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

}  // namespace

// With no accepted card types the list stays empty and nothing is selected.
void MainForm::FillCardTypes() {
  ComboBox& card_type = face_.order.cmbCCCardType;
  card_type.Clear();
  for (const std::string& name : state_.session.AcceptedCardTypes) card_type.AddItem(name);
  if (card_type.ListCount() > 0) card_type.SetListIndex(0);
}

// Card types are filled unless this is an X12 order without the card prompt. Yellow marks the card
// fields as required, whether the card is mandatory or the order is X12. A mandatory card hides
// the tick box, so it cannot be turned off.
void MainForm::PrepareOrderPanel(bool x12) {
  const UserSettings& settings = state_.session.Settings;
  OrderPanel& panel = face_.order;
  if (!x12 || settings.PromptForCreditCard) FillCardTypes();
  panel.txtCCName.SetBackColor(kColorWhite);
  panel.txtCCAcount.SetBackColor(kColorWhite);
  panel.chkUseCreditCard.SetValue(settings.PromptForCreditCard ? kChecked : kUnchecked);
  bool mandatory = settings.FCC || state_.Order.CardRequired;
  if (mandatory || x12) {
    panel.txtCCName.SetBackColor(kColorYellow);
    panel.txtCCAcount.SetBackColor(kColorYellow);
  }
  if (mandatory) {
    panel.chkUseCreditCard.SetVisible(false);
  } else {
    panel.chkUseCreditCard.SetVisible(true);
    panel.chkUseCreditCard.SetEnabled(true);
  }
  LayoutOrderPanel();
}

// Stacks the visible parts under the description, in a fixed order. A hidden part takes no room,
// and the description itself is not moved.
void MainForm::LayoutOrderPanel() {
  OrderPanel& panel = face_.order;
  const Control* last = &panel.lblDescription;
  for (Control* part : std::initializer_list<Control*>{&panel.cmbProducts, &panel.chkUseCreditCard,
                                                       &panel.frmCC, &panel.btnSubmit}) {
    if (!part->Visible()) continue;
    part->SetTop(last->Top() + last->Height() + kPanelGap);
    last = part;
  }
}

void MainForm::HideOrderPanel() {
  OrderPanel& panel = face_.order;
  for (Control* part :
       std::initializer_list<Control*>{&panel.lblDescription, &panel.btnSubmit, &panel.cmbProducts,
                                       &panel.frmCC, &panel.chkUseCreditCard}) {
    part->SetVisible(false);
  }
}

void MainForm::cmbProducts_Click() {
  OrderPanel& panel = face_.order;
  // A negative index means nothing is chosen.
  if (panel.cmbProducts.ListIndex() < 0) return;
  // ApplyProductOptions returns whether this product needs a card. It is handed the layout call so
  // the panel can be re-laid after it changes the card fields.
  state_.Order.CardRequired = ApplyProductOptions(
      files_,
      ProductCardFields{panel.txtCCAcount, panel.txtCCName, panel.chkUseCreditCard, panel.frmCC},
      state_.session, panel.cmbProducts.Text(), [this] { LayoutOrderPanel(); });
}

void MainForm::chkUseCreditCard_Click() {
  OrderPanel& panel = face_.order;
  if (state_.Order.CardRequired && panel.chkUseCreditCard.Value() != kChecked) {
    panel.chkUseCreditCard.SetValue(kChecked);  // fires this handler again, which lays out
    return;
  }
  bool ticked = panel.chkUseCreditCard.Value() == kChecked;
  panel.frmCC.SetVisible(ticked);
  LayoutOrderPanel();
  // With the card fields gone there is nothing to check, so Submit is enabled.
  if (!ticked) panel.btnSubmit.SetEnabled(true);
}

void MainForm::txtCCAcount_KeyPress(int& key_ascii) {
  OrderPanel& panel = face_.order;
  if (!CardKeyAccepted(panel.txtCCAcount.Text(), panel.cmbCCCardType.Text(), key_ascii)) {
    // Setting the key to 0 cancels the keystroke.
    key_ascii = 0;
  }
}

void MainForm::txtCCAcount_Change() {
  OrderPanel& panel = face_.order;
  TextBox& box = panel.txtCCAcount;
  box.SetBackColor(kColorWhite);
  // An empty number shows as required and blocks Submit.
  if (box.Text().empty()) {
    box.SetBackColor(kColorYellow);
    panel.btnSubmit.SetEnabled(false);
    return;
  }
  panel.btnSubmit.SetVisible(true);
  panel.btnSubmit.SetEnabled(true);
  ComboBox& types = panel.cmbCCCardType;
  CardEntry entry{CardText{box.Text(), box.SelStart()}, types.ListIndex()};
  // The reformatter gets the text with its caret and the type index. Its callback writes back the
  // shown text and caret, and changes the card type only to a valid index that differs from the
  // current one.
  card_reformatter_.Run(entry, ItemsOf(types), types.Visible(), [&](const CardEntry& shown) {
    if (shown.type_index != types.ListIndex() && shown.type_index >= 0) {
      types.SetListIndex(shown.type_index);
    }
    box.SetText(shown.box.text);
    box.SetSelStart(shown.box.caret);
  });
}

void MainForm::txtCCName_Change() {
  OrderPanel& panel = face_.order;
  TextBox& name = panel.txtCCName;
  name.SetBackColor(kColorWhite);
  // An empty name is marked required and blocks Submit.
  if (name.Text().empty()) {
    name.SetBackColor(kColorYellow);
    panel.btnSubmit.SetEnabled(false);
  } else {
    panel.btnSubmit.SetEnabled(true);
  }
}

void MainForm::btnSubmit_Click() {
  OrderPanel& panel = face_.order;
  Session& session = state_.session;
  OrderState& order = state_.Order;
  Host& host = services_.host;
  // Disabled first, so a second click cannot send the order twice; every path that keeps the order
  // on screen enables it again.
  panel.btnSubmit.SetEnabled(false);
  if (!order.Request) return;  // no order is held
  // An X12 order holds its exports element; what Submit adds goes under its export child.
  const pugi::xml_node held = order.Request->Held();
  pugi::xml_node export_element = order.Request->ExportElement();

  if (order.AskJointType) {
    frmPointFile dialog(host.Loop());
    dialog.ShowPanel(frmPointFile::Panel::kReportType);
    dialog.SetCaption("Applicant Last Names are Different");
    // The scan timer is paused while the dialog is modal and put back as it was.
    bool timer_was_on = face_.ScanTimer.Enabled();
    face_.ScanTimer.SetEnabled(false);
    host.ShowModal(dialog);
    face_.ScanTimer.SetEnabled(timer_was_on);
    if (!dialog.Loaded()) {
      // Closed without a choice: the order stays on screen for another Submit.
      panel.btnSubmit.SetEnabled(true);
      return;
    }
    // SetRequestType returns the letter written; "J" is remembered as always joint when the user
    // asks for the choice to stick.
    std::string letter = SetRequestType(export_element, dialog.ReportType());
    if (dialog.AlwaysUseReportType()) {
      session.Settings.AskRequestType = false;
      session.Settings.AlwaysUseJoint = letter == "J";
    }
  }

  face_.ShowStatus(kSubmitSendingText);
  host.Wait(300);

  // A product id is written only when the product list is shown.
  if (panel.cmbProducts.Visible()) {
    SetProductId(export_element, ProductIdOf(order.Products, panel.cmbProducts.Text()));
  }

  if (panel.frmCC.Visible()) {
    CardFieldCheck check = CheckCardFields(panel.txtCCAcount.Text(), panel.txtCCName.Text());
    // The labels by their captions: the array's order is not the order they show in.
    for (Label* label : panel.lblCC) {
      if (label->Caption() == "Card:") {
        label->SetForeColor(check.number_wrong ? kColorRed : kColorBlack);
      } else if (label->Caption() == "Name:") {
        label->SetForeColor(check.name_wrong ? kColorRed : kColorBlack);
      }
    }
    if (!check.Passed()) {
      face_.ShowStatus(kCardEntryErrorText);
      // The status line names no field: the error line says which is wrong.
      face_.ShowError(CardEntryProblem(check));
      return;
    }
    // A card error said before goes once the card passes.
    if (IsCardEntryProblem(face_.lblError.Caption())) face_.lblError.SetVisible(false);
    // A Submit tried again after a failed send replaces the card it added then.
    while (pugi::xml_node old = export_element.child("creditcard")) {
      export_element.remove_child(old);
    }
    AddCreditCard(held, panel.txtCCAcount.Text(), panel.cmbCCExpiresMonth.ListIndex(),
                  panel.cmbCCExpiresYear.Text(), panel.txtCCName.Text());
  }

  // What the panel showed, to put back when the order cannot be sent.
  std::vector<std::pair<Control*, bool>> shown;
  // Kept before HideOrderPanel, so a failed send can restore exactly what showed.
  for (Control* part :
       std::initializer_list<Control*>{&panel.lblDescription, &panel.btnSubmit, &panel.cmbProducts,
                                       &panel.frmCC, &panel.chkUseCreditCard}) {
    shown.emplace_back(part, part->Visible());
  }
  HideOrderPanel();
  std::string key;
  // For Point 3.6 the order's key moves into the scanner's pending list. The key is cleared here,
  // so a moved-from string is not reused.
  if (session.Settings.LOS == kPoint36 && !order.OrderKey.empty()) {
    key = std::move(order.OrderKey);
    order.OrderKey.clear();
    state_.Scan.AddPendingOrder(key);
  }
  try {
    SubmitRequest();
    // One borrower's card never shows on the next order of this page.
    panel.txtCCAcount.SetText("");
    panel.txtCCName.SetText("");
  } catch (const std::exception& error) {
    // Nothing was answered: the order goes back on screen, unsent, for another Submit.
    if (!key.empty()) {
      // The key leaves the pending list and goes back to the order, so another Submit can move it
      // again.
      state_.Scan.DropPendingOrder(key);
      order.OrderKey = key;
    }
    for (auto& [part, visible] : shown) part->SetVisible(visible);
    LayoutOrderPanel();
    face_.ShowStatus("The order could not be sent. Check the connection and press Submit again.");
    ReportError(error, "SubmitRequest", "btnSubmit_Click");
    panel.btnSubmit.SetEnabled(true);
  }
}

// Sets setup mode, hides the panel and gives the order back before the login dialog opens. If the
// user is not logged in when it closes, the browser window is closed.
void MainForm::lblSetup_Click() {
  Session& session = state_.session;
  state_.Scan.On(ScanEvent::kSetupOpened);
  session.SetupMode = true;
  HideOrderPanel();
  GiveBackOrder();
  Login dialog(session, Ports(),
               LoginDialogHooks{[this] { ShowOptions(); }, [this] { CloseBrowserWindow(); }});
  services_.host.ShowModal(dialog);
  if (!session.LoggedIn) CloseBrowserWindow();
}

void MainForm::ShowOptions() {
  // Works on a copy, so filling in defaults never changes options_services_. Missing programs fall
  // back to the form's own, and a missing shortcut maker gets one that reports its failure.
  OptionsServices services = options_services_;
  if (services.programs == nullptr) services.programs = &own_programs_;
  if (!services.create_shortcut) {
    services.create_shortcut = [this] {
      const Session& session = state_.session;
      DesktopShortcutResult made =
          CreateDesktopShortcut(services_.http, files_, session.identity.url, session.InstallDir,
                                session.Settings.LOSDescription);
      // An empty file name means the shortcut was not made.
      if (made.file.empty()) {
        services_.host.MsgBox("The shortcut on the desktop could not be created: " + made.error +
                                  ". Untick \"Create Shortcut on Desktop\" or make the desktop "
                                  "folder writable, then press OK again.",
                              kVbExclamation, "Desktop Shortcut");
      }
    };
  }
  // The context's closing hook tells the scanner that setup has closed.
  Options dialog(
      OptionsContext{state_.session, state_.Los, state_.Point, state_.PageBaseUrl,
                     los_list_document_, [this] { state_.Scan.On(ScanEvent::kSetupClosed); }},
      Ports(), std::move(services));
  services_.host.ShowModal(dialog);
}

}  // namespace tarnwick
