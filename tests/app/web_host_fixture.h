// A web host on 127.0.0.1:0 over the sandbox's drives and settings file: test hooks on, one
// allowed origin (the provider's page at kProviderOrigin), an idle clock the test moves by
// hand, and a start-up that loads the user's settings and changes one, so teardown has
// something to save. Requests go over real loopback HTTP.
#pragma once

#include <httplib.h>

#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/web/web_host.h"
#include "testing/manual_clocks.h"
#include "testing/sandbox.h"
#include "ui/loop_clock.h"

namespace tarnwick::testing {

inline constexpr const char* kProviderOrigin = "http://127.0.0.1:8480";
inline constexpr const char* kIdentityQuery =
    "ProviderID=DEMO&SubscriberID=1001&UserID=officer&URL=http%3A%2F%2F127.0.0.1%3A9%2F";
// The user key of that identity, under which its settings are stored.
inline constexpr const char* kUserKey = "DEMO1001officer";

class WebHostTest : public SandboxTest {
 protected:
  WebHostTest();
  // With the control's own start-up sequence in place of the fixture's.
  struct WithRealStartup {};
  explicit WebHostTest(WithRealStartup);
  ~WebHostTest() override;

  // A control made by a page load.
  struct Page {
    std::string instance;
    std::string token;
    std::shared_ptr<web::ControlInstance> control;
  };
  // Loads the control page (as a program: no fetch metadata unless given) and waits until
  // the face has been published.
  Page OpenControl(const httplib::Headers& headers = {}, const std::string& query = kIdentityQuery);

  httplib::Result Get(const std::string& path, const httplib::Headers& headers = {});
  httplib::Result Post(const std::string& path, const std::string& body,
                       const httplib::Headers& headers = {});
  // Posts a command of the page with its id and token; returns the status.
  int Command(const Page& page, nlohmann::json fields);

  // Waits (at most half a minute) until the control's published state satisfies `ready`.
  static bool WaitFor(const Page& page,
                      const std::function<bool(const web::PublishedState&)>& ready);
  // Runs `read` on the control's loop thread and returns what it gives.
  template <class T>
  static T OnLoop(const Page& page, std::function<T(web::ControlInstance::Loop&)> read);
  // A property of a control of the face in a published state ("" when absent).
  static std::string Text(const web::PublishedState& state, const std::string& control,
                          const char* property = "Caption");

  // The settings file as it is now.
  std::string StoredSetting(const std::string& section, const std::string& key);

  ManualLoopClock idle_clock_;
  web::WebHost host_;
  std::unique_ptr<httplib::Client> client_;
};

template <class T>
T WebHostTest::OnLoop(const Page& page, std::function<T(web::ControlInstance::Loop&)> read) {
  auto result = std::make_shared<std::promise<T>>();
  std::future<T> done = result->get_future();
  EXPECT_TRUE(page.control->Post(
      [read, result](web::ControlInstance::Loop& at) { result->set_value(read(at)); }));
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the control's loop did not run the task";
    return T{};
  }
  return done.get();
}

}  // namespace tarnwick::testing
