// Control instances of the web host: made by a page load, followed through the event
// stream by version, answered through the command endpoint, torn down with their settings
// saved when the page says goodbye or has been gone for the grace period.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/web/event_stream.h"
#include "app/web_host_fixture.h"
#include "platform/http_client_encoding.h"
#include "platform/settings_backend.h"
#include "server/trusted_servers.h"
#include "settings/settings_store.h"
#include "testing/main_form_access.h"

namespace tarnwick::testing {
namespace {

using nlohmann::json;

// The events of a stream, in order, read until `enough` says so.
struct StreamEvent {
  std::string id;
  std::string name;
  json data;
};

// Reads the event stream of a control over HTTP; `on_event` returns false to hang up.
void ReadEvents(int port, const std::string& path, const httplib::Headers& headers,
                const std::function<bool(const StreamEvent&)>& on_event) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  std::string buffer;
  client.Get(path.c_str(), headers, [&](const char* data, size_t length) {
    buffer.append(data, length);
    for (size_t end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
      std::string block = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      StreamEvent event;
      std::istringstream lines(block);
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("id: ")) event.id = line.substr(4);
        if (line.starts_with("event: ")) event.name = line.substr(7);
        if (line.starts_with("data: ")) event.data = json::parse(line.substr(6));
      }
      if (!event.name.empty() && !on_event(event)) return false;
    }
    return true;
  });
}

// The controls a snapshot event carries, by key.
std::map<std::string, json> Controls(const json& snapshot) {
  std::map<std::string, json> controls;
  for (const json& form : snapshot["forms"]) {
    if (form["name"] != "MainForm") continue;
    for (const json& control : form["controls"]) controls[control["key"]] = control;
  }
  return controls;
}

TEST_F(WebHostTest, AControlLivesFromItsPageLoadUntilItsPageSaysGoodbye) {
  Page page = OpenControl();
  ASSERT_TRUE(WaitFor(page, [](const web::PublishedState& state) {
    return Text(state, "lblRevision").starts_with("Revision: ");
  }));
  // Its browser window is two windows up from its own, as the control finds it.
  EXPECT_GT(OnLoop<long>(page, [](auto& at) { return at.form.SetBrowserHwnd(); }), 0);
  EXPECT_EQ(StoredSetting("AutoPrint", kUserKey), "(none)");

  EXPECT_EQ(Command(page, {{"command", "close"}}), 200);
  EXPECT_TRUE(page.control->Ended());
  EXPECT_EQ(host_.Instances().Count(), 0u);
  EXPECT_EQ(StoredSetting("AutoPrint", kUserKey), "True") << "teardown saved the settings";
  httplib::Result stream = Get("/api/events?instance=" + page.instance + "&token=" + page.token);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->status, 404);
  EXPECT_EQ(Command(page, {{"command", "close"}}), 404);
}

TEST_F(WebHostTest, AControlWhosePageHasGoneIsClosedAfterTheGracePeriod) {
  const int64_t grace = 15000;
  using std::chrono::milliseconds;
  // The reaper sleeps until the first control without a page is due, and not at all while
  // every control has its page.
  auto until_due = [&] { return host_.Instances().UntilIdleClose(milliseconds(grace)); };
  EXPECT_EQ(until_due(), std::nullopt) << "no control, nothing to wait for";
  Page page = OpenControl();
  idle_clock_.Advance(grace - 1);
  EXPECT_EQ(until_due(), milliseconds(1));
  EXPECT_TRUE(host_.CloseIdle().empty()) << "a page that has not connected yet may still";
  {
    // While the page follows its stream the control stays, however long.
    web::EventStream stream(page.control, host_.Instances(), {});
    EXPECT_EQ(until_due(), std::nullopt);
    idle_clock_.Advance(10 * grace);
    EXPECT_TRUE(host_.CloseIdle().empty());
  }
  EXPECT_EQ(until_due(), milliseconds(grace));
  idle_clock_.Advance(grace - 1);
  EXPECT_TRUE(host_.CloseIdle().empty()) << "a reload comes back within the grace period";
  idle_clock_.Advance(1);
  EXPECT_EQ(until_due(), milliseconds(0));
  EXPECT_EQ(host_.CloseIdle(), std::vector<std::string>{page.instance});
  EXPECT_TRUE(page.control->Ended());
  EXPECT_EQ(StoredSetting("AutoPrint", kUserKey), "True");
}

TEST_F(WebHostTest, TheEventStreamSendsWhatChangedSinceTheVersionThePageHas) {
  Page page = OpenControl();
  const std::string path = "/api/events?instance=" + page.instance + "&token=" + page.token;
  uint64_t first_version = 0;
  json changed;
  ReadEvents(host_.Port(), path, {}, [&](const StreamEvent& event) {
    EXPECT_EQ(event.name, "snapshot");
    const json& snapshot = event.data;
    if (first_version == 0) {
      // The whole face first.
      first_version = snapshot["version"];
      EXPECT_EQ(snapshot["since"], 0);
      EXPECT_EQ(event.id, std::to_string(first_version) + ":0");
      std::map<std::string, json> controls = Controls(snapshot);
      EXPECT_EQ(controls["lblStatus"]["props"]["Caption"], MainForm::kWelcomeText);
      EXPECT_EQ(controls["lblRevision"]["props"]["ForeColor"], "#808080");
      EXPECT_TRUE(controls.count("lblCC(3)"));
      EXPECT_EQ(snapshot["forms"][0]["props"]["Visible"], true);
      EXPECT_EQ(Command(page, {{"command", "event"},
                               {"type", "dblclick"},
                               {"form", "MainForm"},
                               {"control", "lblRevision"},
                               {"seq", 7}}),
                200);
      return true;
    }
    if (snapshot["applied"] != 7) return true;
    changed = snapshot;
    return false;
  });
  ASSERT_FALSE(changed.is_null());
  EXPECT_GT(changed["version"], first_version);
  std::map<std::string, json> controls = Controls(changed);
  EXPECT_EQ(controls.size(), 1u) << changed.dump();
  EXPECT_TRUE(
      controls["lblRevision"]["props"]["Caption"].get<std::string>().ends_with(" (Debug Mode)"));
  EXPECT_EQ(controls["lblRevision"]["props"]["ForeColor"], "#ff0000");
  // Every form is named, but a form's own properties come only when they changed.
  EXPECT_EQ(changed["forms"][0]["name"], "MainForm");
  EXPECT_FALSE(changed["forms"][0].contains("props")) << changed.dump();

  // A page that reconnects says what it has seen and gets only what came after.
  ReadEvents(host_.Port(), path, {{"Last-Event-ID", std::to_string(first_version) + ":0"}},
             [&](const StreamEvent& event) {
               EXPECT_EQ(event.data["since"], first_version);
               EXPECT_EQ(Controls(event.data).size(), 1u);
               return false;
             });
}

TEST_F(WebHostTest, NewWindowsAndClosingTheBrowserWindowReachThePageAsNotices) {
  Page page = OpenControl();
  EXPECT_EQ(
      Command(
          page,
          {{"command", "event"}, {"type", "click"}, {"form", "MainForm"}, {"control", "lblHelp"}}),
      200);
  page.control->Post([](web::ControlInstance::Loop& at) {
    at.form.SetBrowserHwnd();
    at.form.CloseBrowserWindow();
  });
  std::vector<json> notices;
  std::vector<std::string> ids;
  ReadEvents(host_.Port(), "/api/events?instance=" + page.instance + "&token=" + page.token, {},
             [&](const StreamEvent& event) {
               if (event.name != "notice") return true;
               notices.push_back(event.data);
               ids.push_back(event.id.substr(event.id.find(':')));
               return notices.size() < 2;
             });
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0]["kind"], "open-window");
  EXPECT_EQ(notices[0]["path"], "http://127.0.0.1:9/kavro3help/tarnwick/frame.html");
  EXPECT_EQ(notices[0]["name"], "help");
  EXPECT_EQ(notices[1]["kind"], "close-browser");
  EXPECT_EQ(ids, (std::vector<std::string>{":1", ":2"}));
}

TEST_F(WebHostTest, AMessageBoxAnsweredThroughTheCommandEndpointReachesTheControl) {
  Page page = OpenControl();
  EXPECT_EQ(Command(page, {{"command", "test-msgbox"}, {"text", "Go on?"}}), 200);
  web::OpenMsgBox box;
  ASSERT_TRUE(WaitFor(page, [&](const web::PublishedState& state) {
    if (state.boxes.size() != 1) return false;
    box = state.boxes[0];
    return state.snapshot->modal_stack == std::vector<std::string>{""};
  }));
  EXPECT_EQ(box.text, "Go on?");
  EXPECT_EQ(box.title, "Tarnwick test");
  EXPECT_EQ(box.flags, kVbYesNo | kVbQuestion);

  // While it is up the face takes no input.
  EXPECT_EQ(Command(page, {{"command", "event"},
                           {"type", "dblclick"},
                           {"form", "MainForm"},
                           {"control", "lblRevision"},
                           {"seq", 1}}),
            200);
  ASSERT_TRUE(WaitFor(page, [](const web::PublishedState& state) { return state.applied == 1; }));
  EXPECT_EQ(Command(page, {{"command", "answer"}, {"box", box.id}, {"answer", kVbOk}}), 400)
      << "a Yes/No box has no OK";
  EXPECT_EQ(Command(page, {{"command", "answer"}, {"box", box.id + 1}, {"answer", kVbNo}}), 404);
  EXPECT_EQ(Command(page, {{"command", "answer"}, {"box", box.id}, {"answer", kVbNo}}), 200);

  ASSERT_TRUE(WaitFor(page, [](const web::PublishedState& state) {
    return state.boxes.empty() && Text(state, "lblStatus") == "Answer: No";
  }));
  EXPECT_FALSE(OnLoop<bool>(page, [](auto& at) { return testing::StateOf(at.form).DebugMode; }));
}

TEST_F(WebHostTest, AControlTornDownUnderAMessageBoxClosesItAsEscapeWould) {
  Page page = OpenControl();
  EXPECT_EQ(Command(page, {{"command", "test-msgbox"}}), 200);
  ASSERT_TRUE(
      WaitFor(page, [](const web::PublishedState& state) { return state.boxes.size() == 1; }));
  EXPECT_EQ(Command(page, {{"command", "close"}}), 200);
  std::optional<web::PublishedState> last = page.control->State();
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->boxes.empty());
  EXPECT_EQ(Text(*last, "lblStatus"), "Answer: No");
  EXPECT_EQ(StoredSetting("AutoPrint", kUserKey), "True");
}

// A provider's server that answers every login with one document and counts what reaches it.
class CountingServer {
 public:
  CountingServer() {
    auto count = [this](const httplib::Request&, httplib::Response& response) {
      ++requests;
      response.set_content(login_answer, "text/xml");
    };
    server_.Post(".*", count);
    server_.Get(".*", count);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~CountingServer() {
    server_.stop();
    thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  std::atomic<int> requests{0};
  std::string login_answer;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

class ClosingControlTest : public WebHostTest {
 protected:
  ClosingControlTest() : WebHostTest(WithRealStartup{}) {}
};

// A page that goes while its control waits on the person ends the wait as a close would, and
// the control sends nothing more: not the login after the dialog, not the product file
// request that carries the password.
TEST_F(ClosingControlTest, AControlWhosePageGoesInADialogSendsNothingMore) {
  struct Case {
    const char* name;
    const char* login_answer;
    bool remembered;  // a password remembered for this trusted server
    std::vector<std::string> modal;
  };
  const Case cases[] = {
      {"the login dialog", "<root><result>Failure</result><code>0</code></root>", false, {"Login"}},
      {"the password expiry question",
       "<root><result>Success</result><code>2</code><message>Soon.</message></root>",
       true,
       {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingServer server;
    server.login_answer = c.login_answer;
    {
      SettingsStore store(OpenSettingsBackend(sandbox_.Root() / "settings.db"));
      for (const auto& section : store.ListSections()) store.DeleteSetting(section);
      if (c.remembered)
        RememberPassword(store, {"DEMO", "1001", "officer", "Pass1234", server.BaseUrl()});
    }
    Page page = OpenControl({}, "ProviderID=DEMO&SubscriberID=1001&UserID=officer&URL=" +
                                    PercentEncode(server.BaseUrl()));
    ASSERT_TRUE(WaitFor(page, [&c](const web::PublishedState& state) {
      return state.snapshot->modal_stack == c.modal;
    }));
    const int before = server.requests;

    EXPECT_EQ(Command(page, {{"command", "close"}}), 200);
    EXPECT_TRUE(page.control->Ended());
    EXPECT_EQ(server.requests, before);
  }
}

}  // namespace
}  // namespace tarnwick::testing
