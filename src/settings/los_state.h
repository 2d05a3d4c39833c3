// The LOS side the control keeps for its lifetime: the catalogue of the choice list, the
// current LOS's link settings and whether they loaded completely.
#pragma once

#include <string_view>

#include "settings/los_catalogue.h"
#include "settings/los_settings.h"

namespace tarnwick {

struct LosState {
  LosCatalogue catalogue;
  LosLinkSettings link;
  // The X12 scan runs only while this is true (with LoggedIn and ScanReady).
  bool LosReady = false;
};

// LoadLosSettings into state.link, LosReady its negation; returns what the load came to.
inline LosSettingsLoad ReloadLosLink(const HostFiles& files, std::string_view install_dir,
                                     LosState& state) {
  LosSettingsLoad load = LoadLosSettings(files, install_dir, state.link);
  state.LosReady = !load.incomplete;
  return load;
}

}  // namespace tarnwick
