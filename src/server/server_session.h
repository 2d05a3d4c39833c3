// What the exchanges with the provider's server read and write of the control's state, and
// the services they work through. A ServerSession is a view: its references point into the
// state the control keeps for its life (MainForm builds one from its own), so an exchange
// changes the control's values themselves.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/wall_clock.h"
#include "server/transport.h"
#include "settings/session_identity.h"
#include "settings/settings_store.h"
#include "settings/user_settings.h"
#include "support/xml_document.h"
#include "ui/host.h"

namespace tarnwick {

// Card type code → display name, in the order the card type choice lists them.
using CardTypeTable = std::vector<std::pair<std::string, std::string>>;

struct ServerSession {
  SessionIdentity& identity;
  UserSettings& settings;
  const std::string& InstallDir;  // ends in "\"
  const bool& SetupMode;
  bool& LoggedIn;
  // The provider's own staff; true from the control's creation until the first login.
  bool& ProviderRights;
  bool& SupervisorRights;
  const CardTypeTable& CardTypesByCode;
  std::vector<std::string>& AcceptedCardTypes;
  // The answers of the login, order and mailbox exchanges.
  XmlDocument& ExchangeDocument;
  // The last product list or product file answer; an order reads product identifiers here.
  XmlDocument& ProductDocument;
};

// Where the exchanges reach the person, the calendar, the settings and the server.
struct ServerPorts {
  Host& host;
  const WallClock& clock;
  SettingsStore& store;
  ServerTransport& transport;
};

}  // namespace tarnwick
