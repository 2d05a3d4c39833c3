// Taking up the order Point exported: its record read into a request, then sent at once or
// put on the order panel for the person to complete.
#include <variant>

#include "control/main_form.h"
#include "control/order_request.h"
#include "los/order_file.h"
#include "los/point_export.h"
#include "platform/host_fs.h"
#include "server/product_list.h"
#include "support/control_error.h"
#include "support/windows_1252.h"

namespace tarnwick {

void MainForm::LoadPointExport() {
  Session& session = state_.session;
  const UserSettings& settings = session.Settings;
  OrderState& order = state_.Order;
  OrderPanel& panel = face_.order;
  const bool point_is_43 = state_.Point.PointIs43;
  const std::string file_path = state_.Los.link.ExportFolder + std::string(kPointExportFileName);
  order.Request.reset();
  order.OrderKey.clear();

  face_.ShowStatus("Opening Export File");
  // Read through the claim: the file the tick claimed, even if Point has written another.
  std::optional<std::string> bytes = ReadOrderFile(files_, order.Claim, file_path, true);
  if (!bytes) {
    throw ControlError(kErrPathFileAccess,
                       "The export file " + file_path +
                           " could not be read. Check that Point has finished writing it and "
                           "that the folder can be read, then press Continue Scanning.",
                       "LoadPointExport");
  }
  auto read = ReadPointExport(Windows1252ToUtf8(*bytes), file_path, point_is_43);
  if (const auto* problem = std::get_if<PointExportProblem>(&read)) {
    // The file stays; the person can export again and continue.
    face_.ShowStatus(problem->message);
    face_.btnContinue.SetVisible(true);
    state_.Scan.On(ScanEvent::kOrderUnreadable);
    LayoutOrderPanel();
    return;
  }
  const PointOrder& point_order = std::get<PointOrder>(read);
  // The borrower as the order panel shows them, without its "File: ".
  std::string borrower = point_order.description.value_or("");
  if (borrower.starts_with("File: ")) borrower.erase(0, 6);
  TakeUpOrder(borrower, point_order.key, file_path);
  order.Request.emplace([&](XmlDocument& request) {
    return BuildPointRequest(request, session.identity, point_is_43, settings, point_order.record);
  });

  face_.ShowStatus("Downloading Product List");
  order.Products = LoadProductList(panel.cmbProducts, session, Ports());
  const bool products = order.Products.default_index.has_value();
  panel.btnSubmit.SetEnabled(true);

  PointOrderPlan plan =
      PlanPointOrder(settings, products, order.CardRequired, point_order.last_names_differ);
  order.AskJointType = plan.ask_joint_type;

  if (plan.automatic) {
    panel.chkUseCreditCard.SetVisible(false);
    SetProductId(order.Request->Held(), settings.DefaultProductID);
    state_.Scan.AddPendingOrder(point_order.key);
    try {
      SubmitRequest();
    } catch (...) {
      // Not answered, so not pending: the export file stays for another try.
      state_.Scan.DropPendingOrder(point_order.key);
      throw;
    }
    LayoutOrderPanel();
    return;
  }

  panel.btnSubmit.SetVisible(true);
  if (point_order.description) panel.lblDescription.SetCaption(*point_order.description);
  panel.lblDescription.SetVisible(true);
  if (plan.show_products) panel.cmbProducts.SetVisible(true);
  if (plan.show_card) panel.frmCC.SetVisible(true);
  if (plan.status) face_.ShowStatus(*plan.status);
  panel.btnSubmit.SetVisible(true);
  panel.btnSubmit.SetEnabled(true);
  // Every order on the panel keeps its key, so a report can find its borrower file.
  order.OrderKey = point_order.key;
  LayoutOrderPanel();
}

}  // namespace tarnwick
