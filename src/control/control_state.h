// The state a control holds for its whole life; every part of the control reads and
// writes these same values.
#pragma once

#include <string>
#include <vector>

#include "los/point_environment.h"
#include "server/session.h"
#include "settings/los_state.h"

namespace tarnwick {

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
  // The LOS catalogue, the current LOS's link settings and whether they loaded completely.
  LosState Los;
  // The hosting browser window found by SetBrowserHwnd; 0 until found.
  long BrowserHwnd = 0;
};

}  // namespace tarnwick
