// The list of trusted servers in the settings store.
#include "server/trusted_servers.h"

#include "platform/http_client_encoding.h"
#include "platform/settings_backend.h"
#include "settings/setting_text.h"
#include "settings/stored_password.h"
#include "settings/user_settings.h"

namespace tarnwick {
namespace {

// What is kept beside a remembered password.
std::string AcceptedFor(const SessionIdentity& identity) {
  return EncodeForm({{"URL", identity.url},
                     {"ProviderID", identity.provider_id},
                     {"SubscriberID", identity.subscriber_id},
                     {"UserID", identity.user_id}});
}

}  // namespace

void TrustServer(SettingsStore& store, std::string_view url) {
  if (url.empty()) return;
  store.SaveSetting(kTrustedServersSection, url, BooleanText(true));
}

bool IsTrustedServer(SettingsStore& store, std::string_view url) {
  if (url.empty()) return false;
  return store.GetSetting(kTrustedServersSection, url, "") == BooleanText(true);
}

void RememberPassword(SettingsStore& store, const SessionIdentity& identity) {
  const std::string key = UserKey(identity);
  SettingsTransaction transaction(store.Backend());
  store.SaveSetting(kLoginSection, key, EncodeStoredPassword(identity.password));
  store.SaveSetting(kLoginServerSection, key, AcceptedFor(identity));
  TrustServer(store, identity.url);
  transaction.Commit();
}

std::string RememberedPassword(SettingsStore& store, const SessionIdentity& identity) {
  const std::string key = UserKey(identity);
  if (key.empty() || !IsTrustedServer(store, identity.url)) return "";
  if (store.GetSetting(kLoginServerSection, key, "") != AcceptedFor(identity)) return "";
  return DecodeStoredPassword(store.GetSetting(kLoginSection, key, ""));
}

}  // namespace tarnwick
