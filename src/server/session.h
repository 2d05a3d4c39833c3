// The session with the provider's server: who is logged in, with which rights, password,
// card types and install folder. The control owns one for its life and hands it to the
// exchanges; each exchange returns what the server answered as a value of its own, so no
// answer outlives the exchange in a shared document. ServerPorts are the services those
// exchanges work through.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/host_fs.h"
#include "platform/wall_clock.h"
#include "server/transport.h"
#include "settings/install_dir.h"
#include "settings/session_identity.h"
#include "settings/settings_store.h"
#include "settings/user_settings.h"
#include "ui/host.h"

namespace tarnwick {

// Card type code → display name, in the order the card type choice lists them.
using CardTypeTable = std::vector<std::pair<std::string, std::string>>;

// The rights a login answer gives.
struct LoginRights {
  // The provider's own staff; true from the control's creation until the first login.
  bool ProviderRights = true;
  bool SupervisorRights = false;

  bool operator==(const LoginRights&) const = default;
};

struct Session {
  SessionIdentity identity;
  // The user's options; Settings.InstallDir is the stored custom install folder ("" when
  // none), the one the control moves to when Settings.UseCustomDir is set.
  UserSettings Settings;
  // The folder the control works in; always ends in "\".
  std::string InstallDir = kDefaultInstallDir;
  bool SetupMode = true;
  bool LoggedIn = false;
  LoginRights Rights;
  CardTypeTable CardTypesByCode;
  // The card types the user may choose, by display name; the login answer replaces them.
  std::vector<std::string> AcceptedCardTypes;
};

// Where the exchanges reach the person, the calendar, the settings and the server.
struct ServerPorts {
  Host& host;
  const HostFiles& files;
  const WallClock& clock;
  SettingsStore& store;
  ServerTransport& transport;
};

}  // namespace tarnwick
