// The state a control holds for its whole life; every part of the control reads and
// writes these same values.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "los/point_environment.h"
#include "platform/file_claim.h"
#include "server/session.h"
#include "settings/los_state.h"

namespace tarnwick {

// The order read from the LOS and not yet sent: what the order panel and Submit work on.
struct OrderState {
  // The export element of the request in the session's ExchangeDocument (for an X12 order,
  // its exports element); empty when no order is held.
  pugi::xml_node Export;
  // The order's key until Submit adds it to PendingOrders.
  std::string OrderKey;
  // An X12 order's file, renamed so that no tick takes it up again, until the server has
  // accepted the order; "" when none is kept.
  std::string KeptFile;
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
  bool ScanReady = false;
  long TickCount = 0;
  long MailboxPollTicks = 5;
  bool MailboxPending = false;
  PointEnvironment Point;
  // Keys of orders posted and not yet answered.
  std::vector<std::string> PendingOrders;
  OrderState Order;
  // The LOS catalogue, the current LOS's link settings and whether they loaded completely.
  LosState Los;
  // The hosting browser window found by SetBrowserHwnd; 0 until found.
  long BrowserHwnd = 0;
};

}  // namespace tarnwick
