// The state a control holds for its whole life; every part of the control reads and
// writes these same values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "control/held_order.h"
#include "control/scan_state.h"
#include "los/point_environment.h"
#include "platform/file_claim.h"
#include "server/product_list.h"
#include "server/session.h"
#include "settings/los_state.h"

namespace tarnwick {

// The order read from the LOS and not yet sent: what the order panel and Submit work on.
struct OrderState {
  // The order's request, in a document of its own; none when no order is held.
  std::optional<OrderRequest> Request;
  // The product list downloaded for the order on the panel, where Submit looks up the
  // product chosen.
  ProductListAnswer Products;
  // The order's key until Submit adds it to PendingOrders.
  std::string OrderKey;
  // The order as the history knows it: its id, the borrower as the order panel names them,
  // the LOS's own name of it (the report comes back to it) and the product its file names;
  // the id is "" before an order is taken up and once the server has answered it.
  std::string JournalId;
  std::string Borrower;
  std::string LosKey;
  std::string Product;
  // An X12 order's file while the order is held: renamed <name>.taken, so that no tick takes
  // it up again, until the server has accepted the order (then removed) or refused it (then
  // set aside as <name>.failed); "" when none is held.
  std::string HeldFile;
  // That file's own name, which it gets back when the order is left unsent.
  std::string OrderFile;
  // The order file, claimed from the tick that found it until the order is sent or left: no
  // other control of the workstation takes the order up meanwhile.
  FileClaim Claim;
  // Submit asks for a joint or separate report first.
  bool AskJointType = false;
  // The product chosen last requires a payment card.
  bool CardRequired = false;
};

struct ControlState {
  // Identity, rights, settings, install folder and the exchanges' answers.
  Session session;
  std::string PageBaseUrl;  // the hosting page's folder, ending in "/"
  std::string WindowsDir;   // no trailing "\"
  bool DebugMode = false;
  // The scan cycle's state, its tick count, the mailbox's "more to come" and the orders
  // posted and not yet answered; written only through its events.
  ScanCycle Scan;
  PointEnvironment Point;
  OrderState Order;
  // The LOS catalogue, the current LOS's link settings and whether they loaded completely.
  LosState Los;
  // The hosting browser window found by SetBrowserHwnd; 0 until found.
  long BrowserHwnd = 0;
};

}  // namespace tarnwick
