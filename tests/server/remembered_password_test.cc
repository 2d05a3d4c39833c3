// Where a remembered password is kept: in the desktop keyring where one answers, with only a
// mark in the settings store; in the store's own form where none does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "server/login_dialog.h"
#include "server/trusted_servers.h"
#include "server_fixture.h"
#include "settings/stored_password.h"
#include "testing/session_bus.h"

namespace tarnwick {
namespace {

// A keyring in memory that answers or not, as the test says.
class MemoryKeyring : public PasswordKeyring {
 public:
  KeyringAnswer Store(const KeyringEntry& entry, std::string_view password,
                      std::stop_token) override {
    if (!answers) return {false, std::nullopt, "no keyring"};
    entries[{entry.server, entry.identity}] = std::string(password);
    return {true, std::nullopt, ""};
  }
  KeyringAnswer Lookup(const KeyringEntry& entry, std::stop_token) override {
    if (!answers) return {false, std::nullopt, "no keyring"};
    auto found = entries.find({entry.server, entry.identity});
    if (found == entries.end()) return {true, std::nullopt, ""};
    return {true, found->second, ""};
  }
  KeyringAnswer Probe(std::stop_token) override { return {answers, std::nullopt, ""}; }

  bool answers = true;
  std::map<std::pair<std::string, std::string>, std::string> entries;
};

class RememberedPasswordTest : public testing::ServerFixture {
 protected:
  // The store's value for the identity's password.
  std::string Kept() { return store_.GetSetting("Login", "DEMO1001officer", "<none>"); }
  void ClearStore() {
    for (const auto& section : store_.ListSections()) store_.DeleteSetting(section);
  }

  const SessionIdentity officer_{"DEMO", "1001", "officer", "Pass1234", "https://home.example/"};
  MemoryKeyring keyring_;
};

TEST_F(RememberedPasswordTest, TheStoreKeepsOnlyAMarkWhereTheKeyringTookThePassword) {
  struct Case {
    const char* name;
    bool with_keyring;
    bool answers;
    bool in_keyring;
  } cases[] = {
      {"no keyring", false, false, false},
      {"a keyring that answers", true, true, true},
      {"a keyring that does not answer", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStore();
    keyring_.entries.clear();
    keyring_.answers = c.answers;
    store_.UseKeyring(c.with_keyring ? &keyring_ : nullptr, {});
    RememberPassword(store_, officer_);
    EXPECT_EQ(Kept() == EncodeStoredPassword("Pass1234"), !c.in_keyring) << Kept();
    EXPECT_EQ(DecodeStoredPassword(Kept()), c.in_keyring ? "" : "Pass1234");
    EXPECT_EQ(keyring_.entries.size(), c.in_keyring ? 1u : 0u);
    EXPECT_EQ(RememberedPassword(store_, officer_), "Pass1234");
  }
}

TEST_F(RememberedPasswordTest, APasswordInTheStoreMovesIntoTheKeyringOnItsFirstUse) {
  // As an agent without a keyring (or a store brought over from Windows) left it.
  RememberPassword(store_, officer_);
  ASSERT_EQ(Kept(), EncodeStoredPassword("Pass1234"));

  keyring_.answers = false;
  store_.UseKeyring(&keyring_, {});
  EXPECT_EQ(RememberedPassword(store_, officer_), "Pass1234");
  EXPECT_EQ(Kept(), EncodeStoredPassword("Pass1234")) << "stays where it is while none answers";

  keyring_.answers = true;
  EXPECT_EQ(RememberedPassword(store_, officer_), "Pass1234");
  EXPECT_EQ(DecodeStoredPassword(Kept()), "");
  EXPECT_EQ(keyring_.entries.size(), 1u);
  EXPECT_EQ(RememberedPassword(store_, officer_), "Pass1234");
}

TEST_F(RememberedPasswordTest, AMarkWhoseKeyringIsGoneAsksForThePassword) {
  store_.UseKeyring(&keyring_, {});
  RememberPassword(store_, officer_);
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"the keyring does not answer", [this] { keyring_.answers = false; }},
      {"the keyring lost the entry", [this] { keyring_.entries.clear(); }},
      {"the agent runs without a keyring", [this] { store_.UseKeyring(nullptr, {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keyring_.answers = true;
    store_.UseKeyring(&keyring_, {});
    RememberPassword(store_, officer_);
    c.change();
    EXPECT_EQ(RememberedPassword(store_, officer_), "");
  }
}

TEST_F(RememberedPasswordTest, AnotherServerOrIdentityIsNotGivenTheKeyringsPassword) {
  store_.UseKeyring(&keyring_, {});
  RememberPassword(store_, officer_);
  TrustServer(store_, "https://other.example/");
  SessionIdentity elsewhere = officer_;
  elsewhere.url = "https://other.example/";
  EXPECT_EQ(RememberedPassword(store_, elsewhere), "");
  // Even when the store's record of it were changed, the keyring holds it for its own.
  store_.SaveSetting(kLoginServerSection, "DEMO1001officer",
                     "URL=https%3A%2F%2Fother.example%2F&ProviderID=DEMO&SubscriberID=1001&"
                     "UserID=officer");
  EXPECT_EQ(RememberedPassword(store_, elsewhere), "");
}

// Every byte of every file under the folder, read as one text.
std::string BytesUnder(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    all += bytes.str();
  }
  return all;
}

TEST_F(RememberedPasswordTest, ALoginOnSessionBusLeavesThePasswordInNoFile) {
  TARNWICK_NEEDS_SESSION_BUS();
  const std::unique_ptr<PasswordKeyring> desktop = MakeDesktopKeyring();
  // The keyring first: the store's file then never held the stored form.
  for (bool with_keyring : {true, false}) {
    SCOPED_TRACE(with_keyring ? "desktop keyring" : "no keyring");
    ClearStore();
    store_.UseKeyring(with_keyring ? desktop.get() : nullptr, {});
    LogInAs("", "");
    Login dialog(session_, ports_);
    host_.ExpectModal("Login", host_.TypeAndClick({{"txtLogin", 0, "DEMO"},
                                                   {"txtLogin", 1, "1001"},
                                                   {"txtLogin", 2, "officer"},
                                                   {"txtLogin", 3, "Pass1234"}},
                                                  "OKButton"));
    host_.ShowModal(dialog);
    ASSERT_TRUE(session_.LoggedIn);
    const std::string bytes = BytesUnder(sandbox_.Root());
    EXPECT_EQ(bytes.find("Pass1234"), std::string::npos);
    // Without a keyring the store's form is there: the search above does find what is kept.
    EXPECT_EQ(bytes.find(EncodeStoredPassword("Pass1234")) != std::string::npos, !with_keyring);

    // A restarted agent has it back from where it was kept.
    SettingsStore again(OpenSettingsBackend(sandbox_.SettingsFile()));
    const std::unique_ptr<PasswordKeyring> restarted = MakeDesktopKeyring();
    again.UseKeyring(restarted.get(), {});
    SessionIdentity asking = session_.identity;
    asking.password.clear();
    EXPECT_EQ(RememberedPassword(again, asking), "Pass1234");
  }
}

}  // namespace
}  // namespace tarnwick
