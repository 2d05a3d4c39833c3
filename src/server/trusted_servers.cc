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

// Where a remembered password is in the desktop keyring, the store's "Login" value says only
// that: no form of the password is in the store's file. No stored form reads as it (it holds
// characters that are no hexadecimal digits), so an older agent asks for the password.
constexpr std::string_view kInKeyring = "(in the desktop keyring)";

// The keyring's entry of an identity: its server, and who it is there.
KeyringEntry EntryOf(const SessionIdentity& identity) {
  return {identity.url, EncodeForm({{"ProviderID", identity.provider_id},
                                    {"SubscriberID", identity.subscriber_id},
                                    {"UserID", identity.user_id}})};
}

// Puts the password into the keyring, when the store has one: the store's value to keep then
// is the marker; without a keyring, or when it did not take the password, the stored form.
std::string KeepPassword(SettingsStore& store, const SessionIdentity& identity) {
  if (PasswordKeyring* keyring = store.Keyring()) {
    if (keyring->Store(EntryOf(identity), identity.password, store.KeyringStop()).reached) {
      return std::string(kInKeyring);
    }
  }
  return EncodeStoredPassword(identity.password);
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
  // Asked before the transaction: the keyring may take a moment, and the store's file is not
  // held meanwhile.
  const std::string kept = KeepPassword(store, identity);
  SettingsTransaction transaction(store.Backend());
  store.SaveSetting(kLoginSection, key, kept);
  store.SaveSetting(kLoginServerSection, key, AcceptedFor(identity));
  TrustServer(store, identity.url);
  transaction.Commit();
}

std::string RememberedPassword(SettingsStore& store, const SessionIdentity& identity) {
  const std::string key = UserKey(identity);
  if (key.empty() || !IsTrustedServer(store, identity.url)) return "";
  if (store.GetSetting(kLoginServerSection, key, "") != AcceptedFor(identity)) return "";
  const std::string kept = store.GetSetting(kLoginSection, key, "");
  PasswordKeyring* keyring = store.Keyring();
  if (kept == kInKeyring) {
    if (keyring == nullptr) return "";
    return keyring->Lookup(EntryOf(identity), store.KeyringStop()).password.value_or("");
  }
  SessionIdentity with_password = identity;
  with_password.password = DecodeStoredPassword(kept);
  // A password kept in the store (by an agent without a keyring, or brought over from
  // Windows) moves into the keyring the first time it is used where one answers.
  if (keyring != nullptr && !with_password.password.empty()) {
    const std::string moved = KeepPassword(store, with_password);
    if (moved == kInKeyring) store.SaveSetting(kLoginSection, key, moved);
  }
  return with_password.password;
}

}  // namespace tarnwick
