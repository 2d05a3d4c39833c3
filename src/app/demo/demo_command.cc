// The demo: a workstation with Point, the sandbox provider and the agent.
#include "app/demo/demo_command.h"

#include <iostream>

#include "app/demo/demo_reports.h"
#include "app/demo/point_workspace.h"
#include "app/demo/x12_workspace.h"
#include "app/sandbox/sandbox_server.h"
#include "platform/settings_backend.h"
#include "platform/shown_path.h"
#include "server/trusted_servers.h"
#include "settings/install_dir.h"
#include "settings/settings_store.h"

namespace tarnwick::demo {

namespace {

constexpr const char* kProvider = "DEMO";
constexpr const char* kSubscriber = "1001";
constexpr const char* kUser = "officer";
constexpr const char* kPassword = "Pass1234";

// The demo user logs in from a remembered password and uses the demo vendor's template.
void PrepareDemoUser(const std::string& base_url, bool x12) {
  SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
  const SessionIdentity identity{kProvider, kSubscriber, kUser, kPassword, base_url};
  RememberPassword(store, identity);
  store.SaveSetting("InterfaceFile", UserKey(identity), kDemoVendorFile);
  // The LOS is the workstation's, not the user's.
  store.SaveSetting("LOS", "default", x12 ? "x12demo" : "point36");
  store.SaveSetting("LastLogin", "Provider", kProvider);
  store.SaveSetting("LastLogin", "Subscriber", kSubscriber);
  store.SaveSetting("LastLogin", "User", kUser);
}

// The report road of the demo: a sample order waits for the person to send it; its report
// comes back into Point and is printed. Returns what to tell the person.
std::string PrepareDemoReports(const HostFiles& files, const std::string& base_url,
                               web::WebHostOptions& host) {
  SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
  const SessionIdentity identity{kProvider, kSubscriber, kUser, "", base_url};
  const std::string borrower_file = PlaceSampleOrder(files, identity);
  const std::string printing = ChooseDemoPrinter(
      store, identity, ResolveSettingsPath("").parent_path() / "printed", host.print_folder);
  return "A sample order for " + borrower_file +
         " waits on the page: choose a product and press Submit. Its report comes back into "
         "Point (" +
         WithHostPath(files, "C:\\POINT\\import.log") + " records the import) and is printed.\n" +
         printing;
}

}  // namespace

int RunDemo(DemoOptions options) {
  try {
    const HostFiles files(options.run.host.drives);
    std::string program = LayOutPointWorkspace(files);
    const std::string x12_los = LayOutX12Workspace(files, kDefaultInstallDir);
    sandbox::SandboxServer sandbox;
    sandbox.Start(options.sandbox_port);
    const std::string base_url = sandbox.BaseUrl();
    PrepareDemoUser(base_url, options.x12);
    const std::string reports = PrepareDemoReports(files, base_url, options.run.host);

    std::string sandbox_origin = base_url.substr(0, base_url.size() - 1);
    options.run.allow_origins.push_back(sandbox_origin);
    options.run.host.url = base_url;
    // The demo's password belongs to its sandbox, not in the person's keyring.
    options.run.desktop_keyring = false;
    options.run.host.provider = kProvider;
    options.run.host.subscriber = kSubscriber;
    options.run.host.user = kUser;
    // The files the person looks for, with the host folders they are in.
    const std::string shown_program = WithHostPath(files, program);
    const std::string shown_x12_los = WithHostPath(files, x12_los);
    const std::string sample_order = WithHostPath(files, x12_los + "\\sample-order.txt");
    const std::string scan_folder = WithHostPath(files, x12_los + "\\scan");
    const std::string import_folder = WithHostPath(files, x12_los + "\\import");
    // The page's address names the agent's own, known once it listens (--port 0 too).
    options.run.on_started = [shown_program, shown_x12_los, sample_order, scan_folder,
                              import_folder, base_url, reports,
                              then = std::move(options.run.on_started)](const web::WebHost& agent) {
      std::cout << "Demo workstation: Point at " << shown_program << " and an X12 LOS at "
                << shown_x12_los << "; sandbox provider at " << base_url << "\n"
                << "X12 orders (with --x12): copy " << sample_order << " into " << scan_folder
                << ", then open the page; the report arrives in " << import_folder << "\n"
                << "Open " << base_url << "Tarnwick/Tarnwick.asp?P=" << kProvider
                << "&S=" << kSubscriber << "&U=" << kUser << "&agent=" << agent.BaseUrl() << "\n"
                << "(user " << kUser << ", password " << kPassword << ")\n"
                << "Other accounts of subscriber " << kSubscriber
                << ": super / Super123 (a supervisor: may change and lock the options), "
                   "expiring / Soon1234 (a password about to expire: the login offers the "
                   "change); the help link of the login dialog lists them all.\n"
                << reports << std::endl;
      if (then) then(agent);
    };
    return web::RunAgent(std::move(options.run));
  } catch (const std::exception& error) {
    std::cerr << "tarnwick demo: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace tarnwick::demo
