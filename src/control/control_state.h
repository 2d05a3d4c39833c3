// The state a control holds for its whole life; every part of the control reads and
// writes these same values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "los/point_environment.h"
#include "settings/install_dir.h"
#include "settings/los_state.h"
#include "settings/session_identity.h"
#include "settings/user_settings.h"

namespace tarnwick {

struct ControlState {
  SessionIdentity identity;
  std::string InstallDir = kDefaultInstallDir;  // always ends in "\"
  std::string CustomInstallDir;                 // the stored custom folder; "" when none
  std::string PageBaseUrl;                      // the hosting page's folder, ending in "/"
  std::string WindowsDir;                       // no trailing "\"
  bool DebugMode = false;
  bool SetupMode = true;
  bool LoggedIn = false;
  bool ScanReady = false;
  long TickCount = 0;
  long MailboxPollTicks = 5;
  bool MailboxPending = false;
  // Card type code → display name, in the order the card type list shows them.
  std::vector<std::pair<std::string, std::string>> CardTypesByCode;
  // The card types the user may choose; the login answer replaces them.
  std::vector<std::string> AcceptedCardTypes;
  PointEnvironment Point;
  UserSettings Settings;
  // Keys of orders posted and not yet answered.
  std::vector<std::string> PendingOrders;
  // The rights the login answer gives.
  bool ProviderRights = true;
  bool SupervisorRights = false;
  // The LOS catalogue, the current LOS's link settings and whether they loaded completely.
  LosState Los;
  // The hosting browser window found by SetBrowserHwnd; 0 until found.
  long BrowserHwnd = 0;
};

}  // namespace tarnwick
