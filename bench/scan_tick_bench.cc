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
#include "tests/testing/main_form_access.h"
#include "ui/event_loop.h"
#include "ui/form_snapshot.h"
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
  bench::QuietHost host(&loop);
  PageContainer container;
  SystemWallClock clock;
  SettingsStore store(OpenSettingsBackend(drive.Root() / "settings.db"));
  std::unique_ptr<HttpClient> http = MakeCurlHttpClient();
  Workstation workstation(drive.Files().Drives(), clock);
  MainForm control(ControlServices{host, container, clock, store, *http, workstation});
  control.OnStartup({});
  control.UserControl_Initialize();
  control.Show();
  ControlState& s = testing::StateOf(control);
  s.session.LoggedIn = true;
  s.session.Settings.LOS = "point36";
  s.Los.link.ExportFolder = "C:\\POINT\\CREDIT\\";
  s.Scan.SetForTest(ScanState::kScanning, 0, false);
  // As the agent does: the tick count goes on, its dots on the status line, up to the
  // mailbox time-out (45 ticks by default; then the control ends, and the next one starts from
  // none); the mailbox poll of every fifth tick is the page's own, not installed here. What each
  // tick changed is published for the page as the agent takes it: a whole snapshot sharing
  // with the last one what did not change.
  constexpr long kMailboxTimeoutTicks = 45;
  LoopSnapshotter snapshots;
  for (auto _ : state) {
    if (s.Scan.Ticks() == kMailboxTimeoutTicks) s.Scan.SetForTest(ScanState::kScanning, 0, false);
    control.ScanTimer_Timer();
    benchmark::DoNotOptimize(snapshots.Take(loop));
  }
  if (s.Order.Request || !s.Scan.Ready()) state.SkipWithError("the idle tick took up an order");
}
BENCHMARK(BM_IdleScanTick);

}  // namespace
}  // namespace tarnwick
