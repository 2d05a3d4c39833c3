// The list of trusted servers in the settings store.
#include "server/trusted_servers.h"

#include "settings/setting_text.h"
#include "settings/stored_password.h"
#include "settings/user_settings.h"

namespace tarnwick {

void TrustServer(SettingsStore& store, std::string_view url) {
  if (url.empty()) return;
  store.SaveSetting(kTrustedServersSection, url, BooleanText(true));
}

bool IsTrustedServer(SettingsStore& store, std::string_view url) {
  if (url.empty()) return false;
  return store.GetSetting(kTrustedServersSection, url, "") == BooleanText(true);
}

std::string RememberedPassword(SettingsStore& store, const SessionIdentity& identity) {
  const std::string key = UserKey(identity);
  if (key.empty() || !IsTrustedServer(store, identity.url)) return "";
  return DecodeStoredPassword(store.GetSetting(kLoginSection, key, ""));
}

}  // namespace tarnwick
