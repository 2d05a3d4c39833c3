// The part of the control's state that the exchanges with the provider's server read and
// write, and the services they work through. MainForm holds one ServerSession for its whole
// life and hands it, with its ServerPorts, to each exchange and dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/wall_clock.h"
#include "server/card_types.h"
#include "server/transport.h"
#include "settings/session_identity.h"
#include "settings/settings_store.h"
#include "settings/user_settings.h"
#include "support/xml_document.h"
#include "ui/host.h"

namespace tarnwick {

// The working folder of a control that has no custom one.
inline constexpr const char* kDefaultInstallDir = "C:\\Program Files\\Tarnwick\\";

struct ServerSession {
  SessionIdentity identity;
  UserSettings settings;
  std::string InstallDir = kDefaultInstallDir;  // ends in "\"
  bool SetupMode = true;                        // start-up decides
  bool LoggedIn = false;
  // The provider's own staff: true from creation until the first login exchange.
  bool ProviderRights = true;
  bool SupervisorRights = false;
  std::vector<std::string> AcceptedCardTypes = DefaultAcceptedCardTypes();
  // The answers of the login, order and mailbox exchanges.
  XmlDocument ExchangeDocument;
  // The last product list or product file answer; the order reads product identifiers here.
  XmlDocument ProductDocument;
};

// Where the exchanges reach the person, the calendar, the settings and the server.
struct ServerPorts {
  Host& host;
  WallClock& clock;
  SettingsStore& store;
  ServerTransport& transport;
};

}  // namespace tarnwick
