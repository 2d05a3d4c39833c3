// The web host fixture.
#include "app/web_host_fixture.h"

#include "agent/test_hooks.h"
#include "platform/settings_backend.h"
#include "settings/settings_store.h"
#include "settings/user_settings.h"
#include "testing/main_form_access.h"

namespace tarnwick::testing {
namespace {

// Port 0 lets the system pick a free port, read back with host_.Port(); the settings file is the
// one StoredSetting opens.
web::WebHostOptions Options(const Sandbox& sandbox) {
  web::WebHostOptions options;
  options.port = 0;
  options.allowed_origins = {kProviderOrigin};
  options.extra_commands = web::TestCommands();
  options.settings_file = sandbox.Root() / "settings.db";
  options.drives = sandbox.Files().Drives();
  // Replaces the control's own start-up sequence; RealStartup clears it to get that sequence back.
  options.startup = [](MainForm& form) {
    Session& session = testing::StateOf(form).session;
    LoadUserSettings(testing::ServicesOf(form).settings, session.identity, session.Settings);
    session.Settings.AutoPrint = true;
  };
  return options;
}

// The content of a meta element of the control page.
std::string Meta(const std::string& html, const std::string& name) {
  // Needs name before content, both in double quotes: for name "tarnwick-token",
  // `name="tarnwick-token" content="ab12"` gives "ab12"; any other form gives "".
  const std::string start = "name=\"" + name + "\" content=\"";
  size_t at = html.find(start);
  if (at == std::string::npos) return "";
  at += start.size();
  return html.substr(at, html.find('"', at) - at);
}

web::WebHostOptions RealStartup(web::WebHostOptions options) {
  options.startup = {};
  return options;
}

}  // namespace

// Base classes are built before members, so sandbox_ is ready here; idle_clock_ is declared before
// host_ and so exists when host_ takes it. Start comes before the client, which needs the port.
WebHostTest::WebHostTest() : host_(Options(sandbox_), idle_clock_) {
  host_.Start();
  client_ = std::make_unique<httplib::Client>("127.0.0.1", host_.Port());
  client_->set_read_timeout(30, 0);
}

WebHostTest::WebHostTest(WithRealStartup) : host_(RealStartup(Options(sandbox_)), idle_clock_) {
  host_.Start();
  client_ = std::make_unique<httplib::Client>("127.0.0.1", host_.Port());
  client_->set_read_timeout(30, 0);
}

// Stops the host while sandbox_ and its files still exist.
WebHostTest::~WebHostTest() {
  host_.Stop();
}

// On any failure it records the failure and returns the page as far as it got, so callers test
// page.control before using it.
WebHostTest::Page WebHostTest::OpenControl(const httplib::Headers& headers,
                                           const std::string& query) {
  Page page;
  httplib::Result result = Get("/control?" + query, headers);
  if (!result || result->status != 200) {
    ADD_FAILURE() << "the control page did not load: "
                  << (result ? std::to_string(result->status) + " " + result->body : "no answer");
    return page;
  }
  page.instance = Meta(result->body, "tarnwick-instance");
  page.token = Meta(result->body, "tarnwick-token");
  page.control = host_.Instances().Find(page.instance);
  if (!page.control) {
    ADD_FAILURE() << "the page names no live control";
    return page;
  }
  EXPECT_TRUE(WaitFor(page, [](const web::PublishedState& state) {
    return Text(state, "lblStatus") == MainForm::kWelcomeText;
  }));
  return page;
}

httplib::Result WebHostTest::Get(const std::string& path, const httplib::Headers& headers) {
  return client_->Get(path.c_str(), headers);
}

httplib::Result WebHostTest::Post(const std::string& path, const std::string& body,
                                  const httplib::Headers& headers) {
  return client_->Post(path.c_str(), headers, body, "application/json");
}

// The page's instance and token overwrite any the caller put in fields; -1 means no answer came.
int WebHostTest::Command(const Page& page, nlohmann::json fields) {
  fields["instance"] = page.instance;
  fields["token"] = page.token;
  httplib::Result result = Post("/api/command", fields.dump());
  return result ? result->status : -1;
}

bool WebHostTest::WaitFor(const Page& page,
                          const std::function<bool(const web::PublishedState&)>& ready) {
  // A page without a control gives false at once instead of waiting.
  return page.control && page.control->WaitForState(ready, std::chrono::seconds(30));
}

std::string WebHostTest::Text(const web::PublishedState& state, const std::string& control,
                              const char* property) {
  // Only MainForm is searched, and the first control of that name decides; a missing form, control
  // or property gives "".
  for (const auto& form : state.snapshot->forms) {
    if (form->name != "MainForm") continue;
    for (const auto& snapshot : form->controls) {
      if (snapshot->name != control) continue;
      const Property* found = FindProperty(snapshot->properties, property);
      return found ? PropertyText(found->value) : "";
    }
  }
  return "";
}

std::string WebHostTest::StoredSetting(const std::string& section, const std::string& key) {
  // Opens the file anew each time, so it reads what has been saved to disk; "(none)" tells a
  // missing key from an empty value.
  SettingsStore store(OpenSettingsBackend(sandbox_.Root() / "settings.db"));
  return store.GetSetting(section, key, "(none)");
}

}  // namespace tarnwick::testing
