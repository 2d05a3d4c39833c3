// Taking up an order an X12 LOS exported: the 833 file read into a request and held
// under a name no tick matches, then sent at once or put on the order panel.
#include "los/x12_order.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "control/main_form.h"
#include "los/order_file.h"
#include "platform/file_claim.h"
#include "platform/host_fs.h"
#include "server/product_file.h"
#include "support/control_error.h"
#include "support/windows_1252.h"

namespace tarnwick {

namespace {

// Renames `from` to a name that is not matched as an order and not yet taken: order_file
// followed by `suffix`, else order_file.1 with it and on. "" when it cannot be renamed.
std::string MoveAside(const HostFiles& files, const std::string& from,
                      const std::string& order_file, std::string_view suffix) {
  for (int n = 0; n < 1000; ++n) {
    const std::string aside =
        n == 0 ? order_file + std::string(suffix) : fmt::format("{}.{}{}", order_file, n, suffix);
    if (files.IsFile(aside) || files.IsDirectory(aside)) continue;
    if (files.RenameFileNoReplace(from, aside)) return aside;
    if (!files.IsFile(from)) return "";
  }
  return "";
}

std::string KeepOrderFile(const HostFiles& files, const std::string& file_path) {
  return MoveAside(files, file_path, file_path, kKeptOrderSuffix);
}

// The error with a line that tells where the unsent order is.
ControlError WithKeptFile(const std::exception& error, const std::string& kept) {
  ControlError control = AsControlError(error);
  return ControlError(control.Number(),
                      control.Description() + ". The order was not sent; it is kept as " + kept +
                          " (rename it to end in .833 to send it again)",
                      control.Source());
}

}  // namespace

std::string MainForm::SetAsideHeldOrder() {
  OrderState& order = state_.Order;
  std::string kept = order.HeldFile;
  if (kept.empty()) return kept;
  const std::string failed = MoveAside(files_, kept, order.OrderFile, kKeptOrderSuffix);
  // Where it cannot be renamed it stays under its held name, which the message names.
  if (!failed.empty()) kept = failed;
  order.HeldFile.clear();
  return kept;
}

void MainForm::ReclaimAbandonedOrders(const std::string& folder) {
  for (const std::string& name : files_.List(folder + std::string(kHeldOrderPattern))) {
    const std::string held = folder + name;
    const std::optional<std::filesystem::path> host = files_.ToHost(held);
    if (!host) continue;
    // A control that holds the order holds its claim: only a file whose control died is
    // claimed here, and by one control of the workstation.
    std::optional<FileClaim> claim = FileClaim::Try(*host);
    if (!claim || !claim->Names(*host)) continue;
    // Its own name again, never over a newer order of that name (then a later tick).
    files_.RenameFileNoReplace(held, held.substr(0, held.size() - kHeldOrderSuffix.size()));
  }
}

void MainForm::GiveBackOrder() {
  OrderState& order = state_.Order;
  if (order.Request && !order.HeldFile.empty()) {
    // Not sent, so not pending; its file is an order again for the next tick.
    state_.Scan.DropPendingOrder(order.OrderFile);
    if (!files_.RenameFileNoReplace(order.HeldFile, order.OrderFile)) {
      face_.ShowError("The order was not sent; its file is kept as " + order.HeldFile +
                      " (rename it to end in .833 to send it again)");
    }
    order.HeldFile.clear();
  }
  order.Request.reset();
  order.Claim.Release();
}

void MainForm::LoadX12Order(const std::string& file_path) {
  Session& session = state_.session;
  const UserSettings& settings = session.Settings;
  OrderState& order = state_.Order;
  OrderPanel& panel = face_.order;
  order.Request.reset();
  order.OrderKey.clear();
  order.HeldFile.clear();
  order.OrderFile = file_path;
  // X12 orders name their product themselves: the product list is not asked for.
  panel.cmbProducts.SetVisible(false);

  face_.ShowStatus("Opening Export File");
  std::optional<std::string> bytes;
  try {
    bytes = ReadOrderFile(files_, order.Claim, file_path, false);
  } catch (const ControlError& error) {
    // Too large to be an order, or a link out of the drive: set aside, so that no tick
    // takes it up again, and never sent.
    const std::string kept = KeepOrderFile(files_, file_path);
    if (kept.empty()) throw;
    throw WithKeptFile(error, kept);
  }
  if (bytes && bytes->empty()) {
    // The file stays; the LOS can export again and the person continue.
    face_.ShowStatus("Error opening " + file_path + " file (0 bytes)");
    face_.btnContinue.SetVisible(true);
    state_.Scan.On(ScanEvent::kOrderUnreadable);
    return;
  }
  // Renamed before anything is sent, so that the order survives whatever comes next and no
  // later tick takes it up twice.
  const std::string held = bytes ? MoveAside(files_, file_path, file_path, kHeldOrderSuffix) : "";
  if (held.empty()) {
    throw ControlError(kErrPathFileAccess,
                       "The order file " + file_path +
                           " could not be read and set aside. Check that the LOS has finished "
                           "writing it and that its folder can be written, then press "
                           "Continue Scanning.",
                       "LoadX12Order");
  }
  const std::string text = Windows1252ToUtf8(*bytes);
  order.HeldFile = held;

  const X12OrderFacts facts = ParseX12Order(text);
  panel.lblDescription.SetCaption("File: " + facts.name + " " + facts.id);
  // The history keeps the applicant's name, never their identification number.
  TakeUpOrder(facts.name, file_path, file_path);
  try {
    CheckProductGuid(files_, session, text);
  } catch (const std::exception& error) {
    throw WithKeptFile(error, SetAsideHeldOrder());
  }
  order.Product = ProductNameFromOrder(text);
  order.Request.emplace([&](XmlDocument& request) {
    return BuildX12Request(request, session.identity, settings, text);
  });
  state_.Scan.AddPendingOrder(file_path);

  panel.btnSubmit.SetEnabled(true);
  order.CardRequired = ApplyProductOptions(
      files_,
      ProductCardFields{panel.txtCCAcount, panel.txtCCName, panel.chkUseCreditCard, panel.frmCC},
      session, ProductNameFromOrder(text), [this] { LayoutOrderPanel(); });
  order.AskJointType = X12LastNamesDiffer(text) && settings.AskRequestType;

  if (!settings.PromptForCreditCard && !order.CardRequired) {
    if (order.AskJointType) {
      // Submit asks for the report type and puts the order back on screen when it cannot
      // be sent.
      panel.chkUseCreditCard.SetValue(kUnchecked);
      panel.chkUseCreditCard.SetVisible(false);
      panel.frmCC.SetVisible(false);
      // On screen, so that an order whose question was closed unanswered can be sent later.
      panel.lblDescription.SetVisible(true);
      panel.btnSubmit.SetVisible(true);
      LayoutOrderPanel();
      btnSubmit_Click();
      return;
    }
    panel.chkUseCreditCard.SetVisible(false);
    try {
      SubmitRequest();
    } catch (const std::exception& error) {
      // Not answered, so not pending.
      state_.Scan.DropPendingOrder(file_path);
      order.Request.reset();
      throw WithKeptFile(error, SetAsideHeldOrder());
    }
    LayoutOrderPanel();
    return;
  }

  panel.btnSubmit.SetVisible(true);
  panel.chkUseCreditCard.SetVisible(!order.CardRequired);
  if (!order.CardRequired) panel.chkUseCreditCard.SetValue(kChecked);
  panel.lblDescription.SetVisible(true);
  face_.ShowStatus("Enter Credit Card Information:");
  panel.txtCCAcount.SetBackColor(kColorYellow);
  panel.txtCCName.SetBackColor(kColorYellow);
  panel.frmCC.SetVisible(true);
  panel.btnSubmit.SetEnabled(true);
  LayoutOrderPanel();
}

}  // namespace tarnwick
