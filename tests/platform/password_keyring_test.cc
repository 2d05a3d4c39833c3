// The desktop keyring through libsecret: on a real keyring daemon, and where none answers.
#include "platform/password_keyring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/sandbox.h"
#include "testing/scoped_variable.h"
#include "testing/session_bus.h"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;
using ::testing::Optional;

// Two entries share a server and two share an identity, so a lookup that matched on either field
// alone would give the wrong password in at least one case below.
TEST(KeyringOnSessionBusTest, KeepsEachPasswordForItsServerAndIdentityAlone) {
  TARNWICK_NEEDS_SESSION_BUS();
  const std::unique_ptr<PasswordKeyring> keyring = MakeDesktopKeyring();
  // Probe runs a second time only when the assertion fails, because gtest evaluates the streamed
  // message just then, to print the problem text.
  ASSERT_TRUE(keyring->Probe({}).reached) << keyring->Probe({}).problem;
  const KeyringEntry officer{"https://a.example/", "ProviderID=DEMO&UserID=officer"};
  const KeyringEntry boss{"https://a.example/", "ProviderID=DEMO&UserID=boss"};
  const KeyringEntry officer_elsewhere{"https://b.example/", "ProviderID=DEMO&UserID=officer"};
  ASSERT_TRUE(keyring->Store(officer, "first", {}).reached);
  // A password with non-ASCII letters and a blank must come back byte for byte.
  ASSERT_TRUE(keyring->Store(boss, "Bößé 1234", {}).reached);
  ASSERT_TRUE(keyring->Store(officer, "second", {}).reached);  // replaces the first

  // The last two cases show that the server text is matched exactly, so the address without its
  // trailing slash is another entry, and that an empty identity finds nothing.
  struct Case {
    KeyringEntry entry;
    std::optional<std::string> password;
  } cases[] = {
      {officer, "second"},
      {boss, "Bößé 1234"},
      {officer_elsewhere, std::nullopt},
      {{"https://a.example", officer.identity}, std::nullopt},  // the URL as it was given
      {{officer.server, ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.server + " " + c.entry.identity);
    const KeyringAnswer answer = keyring->Lookup(c.entry, {});
    // A lookup that finds nothing still reached the keyring: a miss is a reached answer whose
    // password is empty.
    EXPECT_TRUE(answer.reached) << answer.problem;
    EXPECT_EQ(answer.password, c.password);
  }
  // Another agent's keyring object (a restart) finds what this one kept.
  EXPECT_THAT(MakeDesktopKeyring()->Lookup(officer, {}).password, Optional(std::string("second")));
}

// The stop token is signalled before Store is called, so Store must give up without storing: the
// answer is unreached, its problem says "closed", and a later lookup finds nothing for the entry.
TEST(KeyringOnSessionBusTest, AControlThatClosesEndsItsCallUnanswered) {
  TARNWICK_NEEDS_SESSION_BUS();
  const std::unique_ptr<PasswordKeyring> keyring = MakeDesktopKeyring();
  std::stop_source closed;
  closed.request_stop();
  const KeyringAnswer stored =
      keyring->Store({"https://a.example/", "x"}, "pw", closed.get_token());
  EXPECT_FALSE(stored.reached);
  EXPECT_THAT(stored.problem, HasSubstr("closed"));
  EXPECT_EQ(keyring->Lookup({"https://a.example/", "x"}, {}).password, std::nullopt);
}

// Each pass sets the bus address first to unset and then to a socket path that is never created,
// and every one of Probe, Store and Lookup must fail with the reason matching that pass.
TEST(KeyringTest, SaysWhyWhereNoKeyringAnswers) {
  testing::Sandbox sandbox;
  // A unix bus address naming a file that is never made in the sandbox, so nothing can be
  // connected to there.
  const std::string nowhere = "unix:path=" + (sandbox.Root() / "no-bus").string();
  struct Case {
    std::optional<std::string> address;
    const char* says;
  } cases[] = {
      {std::nullopt, "no session bus"},
      {nowhere, "did not answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.value_or("unset"));
    // An empty optional leaves the variable unset, as the first case's "no session bus" shows;
    // both variables hold only for one pass of the loop.
    testing::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", c.address);
    testing::ScopedVariable runtime("XDG_RUNTIME_DIR", sandbox.Root().string());
    const std::unique_ptr<PasswordKeyring> keyring = MakeDesktopKeyring();
    for (const KeyringAnswer& answer :
         {keyring->Probe({}), keyring->Store({"https://a.example/", "x"}, "pw", {}),
          keyring->Lookup({"https://a.example/", "x"}, {})}) {
      EXPECT_FALSE(answer.reached);
      EXPECT_EQ(answer.password, std::nullopt);
      EXPECT_THAT(answer.problem, HasSubstr(c.says));
    }
  }
}

}  // namespace
}  // namespace tarnwick
