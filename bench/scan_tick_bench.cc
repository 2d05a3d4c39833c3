// One idle scan tick (logged in, nothing exported) against its floor, one stat of the export
// file: scripts/bench reports the ratio of the two.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "bench/quiet_host.h"
#include "control/main_form.h"
#include "platform/drive_map.h"
#include "platform/host_fs.h"
#include "platform/settings_backend.h"
#include "ui/event_loop.h"
#include "ui/loop_clock.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Drive C: in a temporary folder, with an empty export folder that has not changed lately.
class ExportDrive {
 public:
  ExportDrive() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-tick-XXXXXX");
    root_ = mkdtemp(pattern.data());
    DriveMap map;
    map.Map('C', root_);
    files_ = HostFiles(map);
    fs::create_directories(root_ / "POINT" / "CREDIT");
    fs::last_write_time(root_ / "POINT" / "CREDIT",
                        fs::file_time_type::clock::now() - std::chrono::seconds(10));
  }
  ~ExportDrive() { fs::remove_all(root_); }
  const fs::path& Root() const { return root_; }
  const HostFiles& Files() const { return files_; }

 private:
  fs::path root_;
  HostFiles files_;
};

class PageContainer : public Container {
 public:
  std::string DocumentUrl() const override { return "http://127.0.0.1/control"; }
  long ControlWindow() const override { return 0; }
  long ContainerWindow() const override { return 0; }
  long ParentWindow(long) const override { return 0; }
};

void BM_StatExportFile(benchmark::State& state) {
  ExportDrive drive;
  const fs::path file = drive.Root() / "POINT" / "CREDIT" / "TELMARO.EXP";
  for (auto _ : state) {
    std::error_code ec;
    benchmark::DoNotOptimize(fs::status(file, ec));
  }
}
BENCHMARK(BM_StatExportFile);

void BM_IdleScanTick(benchmark::State& state) {
  ExportDrive drive;
  SteadyLoopClock loop_clock;
  EventLoop loop(loop_clock);
  bench::QuietHost host;
  PageContainer container;
  SystemWallClock clock;
  SettingsStore store(OpenSettingsBackend(drive.Root() / "settings.db"));
  std::unique_ptr<HttpClient> http = MakeCurlHttpClient();
  Workstation workstation(drive.Files().Drives(), clock);
  MainForm control(ControlServices{host, container, clock, store, *http, workstation});
  control.OnStartup({});
  control.UserControl_Initialize();
  control.Show();
  ControlState& s = control.State();
  s.session.LoggedIn = true;
  s.session.Settings.LOS = "point36";
  s.Los.link.ExportFolder = "C:\\POINT\\CREDIT\\";
  s.ScanReady = true;
  for (auto _ : state) {
    // One tick after the last export: the status line keeps its length.
    s.TickCount = 0;
    control.ScanTimer_Timer();
  }
  if (s.Order.Export || !s.ScanReady) state.SkipWithError("the idle tick took up an order");
}
BENCHMARK(BM_IdleScanTick);

}  // namespace
}  // namespace tarnwick
