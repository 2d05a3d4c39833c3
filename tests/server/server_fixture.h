// The fixture of the exchange tests: the sandbox provider on loopback with a few accounts
// of its own, a real HTTP client, a settings file and install folder in the sandbox, a
// calendar set by hand and a scripted host on an event loop of the test thread.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/sandbox/sandbox_server.h"
#include "platform/http_client.h"
#include "platform/settings_backend.h"
#include "platform/wall_clock.h"
#include "server/session.h"
#include "server/transport.h"
#include "settings/settings_store.h"
#include "testing/manual_clocks.h"
#include "testing/recording_http_client.h"
#include "testing/sandbox.h"
#include "testing/test_host.h"
#include "ui/event_loop.h"
#include "ui/loop_clock.h"

namespace tarnwick::testing {

// Identities that hold the characters a query, a form body or an XML document would
// otherwise mistake for its own.
inline const SessionIdentity kReservedIdentity{"P&<=+% 1", "S &<", "u =+%", "p&<=+%x y", ""};

// The sandbox's defaults, plus an account whose every identifier holds reserved characters
// and an administrator whose user type is written in capitals.
inline sandbox::SandboxData ExchangeTestData() {
  sandbox::SandboxData data = sandbox::DefaultSandboxData();
  data.accounts.push_back({kReservedIdentity.provider_id,
                           kReservedIdentity.subscriber_id,
                           kReservedIdentity.user_id,
                           kReservedIdentity.password,
                           "Rae Reserved",
                           "User",
                           sandbox::AccountState::kGood,
                           {}});
  data.accounts.push_back({"DEMO",
                           "1001",
                           "boss",
                           "Boss1234",
                           "Bo Boss",
                           "ADMINISTRATOR",
                           sandbox::AccountState::kGood,
                           {}});
  return data;
}

class ServerFixture : public SandboxTest {
 protected:
  ServerFixture() {
    server_.Start();
    session_.identity = {"DEMO", "1001", "officer", "Pass1234", server_.BaseUrl()};
    session_.SetupMode = false;
    session_.CardTypesByCode = {
        {"MC", "Mastercard"}, {"VISA", "Visa"}, {"DISC", "Discover"}, {"AMEX", "American Express"}};
    session_.AcceptedCardTypes = {"Mastercard", "Visa", "Discover", "American Express"};
    std::filesystem::create_directories(sandbox_.DriveC() / "Program Files" / "Tarnwick");
  }
  ~ServerFixture() override { server_.Stop(); }

  void LogInAs(const std::string& user, const std::string& password) {
    session_.identity.user_id = user;
    session_.identity.password = password;
  }

  sandbox::SandboxServer server_{ExchangeTestData()};
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
  ServerTransport transport_{*client_};
  SettingsStore store_{OpenSettingsBackend(sandbox_.Root() / "settings.db")};
  ManualWallClock clock_{LocalTimePoint(2026, 3, 14, 9, 30)};
  ManualLoopClock loop_clock_;
  EventLoop loop_{loop_clock_};
  TestHost host_{&loop_};
  Session session_;
  ServerPorts ports_{host_, sandbox_.Files(), clock_, store_, transport_};
};

}  // namespace tarnwick::testing
