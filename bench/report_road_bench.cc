// The report road's disk cost: one mailbox answer of 1,000 Point reports kept in the spool,
// each report record written beside its borrower file and handed to a recording import,
// against the floor of writing the same bytes to the same folders with fsync. The
// "ratio" counter is road time over floor time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/quiet_host.h"
#include "control/report_spool.h"
#include "los/point_report_import.h"
#include "platform/drive_map.h"
#include "platform/host_fs.h"
#include "server/mailbox_answer.h"
#include "ui/host.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kReports = 1000;

// Records each command line and starts nothing.
class RecordingImport : public ProgramStarter {
 public:
  ProgramRun Start(const std::string& command_line) override {
    lines.push_back(command_line);
    ProgramRun run;
    run.outcome = ProgramRun::Outcome::kStarted;
    return run;
  }
  ProgramRun StartAndWait(const std::string& command_line, std::chrono::milliseconds,
                          std::stop_token) override {
    return Start(command_line);
  }
  std::vector<std::string> lines;
};

void WriteSynced(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0) {
    throw std::runtime_error("cannot write " + path.string());
  }
  ::close(fd);
}

// A drive C: with a Point borrower folder of kReports borrower files and the answer that
// brings a report for each.
class ReportRoad {
 public:
  ReportRoad() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-bench-XXXXXX");
    root_ = mkdtemp(pattern.data());
    DriveMap map;
    map.Map('C', root_);
    files_ = HostFiles(map);
    fs::create_directories(root_ / "POINT" / "BORROWER");
    fs::create_directories(root_ / "POINT" / "INTRFACE" / "CREDIT");
    std::ofstream(root_ / "POINT" / "INTRFACE" / "CREDIT" / "KAVRO.IMP") << "template";
    answer_ = "<root><interfaces><interface><imports>";
    for (int i = 0; i < kReports; ++i) {
      const std::string name = "B" + std::to_string(i);
      std::ofstream(root_ / "POINT" / "BORROWER" / (name + ".BRW")) << "borrower";
      std::string record = "C:\\POINT\\BORROWER\\" + name + ".BRW";
      for (int f = 1; f <= 80; ++f)
        record += "\t" + (f == 80 ? name : "field " + std::to_string(f));
      answer_ += "<import><data>" + record + "</data></import>";
      records_.push_back(record + "\r\n");
      names_.push_back(name);
    }
    answer_ += "</imports></interface></interfaces></root>";
  }
  ~ReportRoad() { fs::remove_all(root_); }

  // The answer spooled, each report written and handed to the import, the spool emptied.
  void Road() {
    ReportSpool spool(files_, "C:\\Tarnwick\\spool\\");
    SpoolEntry entry = spool.Put(answer_);
    std::string borrower_dir = "C:\\POINT\\BORROWER\\";
    std::vector<std::string> pending;
    std::string step;
    HandOnSpooled(
        spool, entry, [&](size_t, const MailboxImport& report, const std::function<void()>& done) {
          PointImportState state{
              true,   "C:\\POINT\\import.exe", "C:\\POINT\\INTRFACE\\CREDIT\\", "", borrower_dir,
              pending};
          PointImportPorts ports{host_, files_, import_, [](const std::string&) {}, step, done};
          ImportPointReport(report.data, state, ports);
        });
    if (import_.lines.size() % kReports != 0) throw std::runtime_error("a report was not imported");
  }

  // The same bytes to the same folders, each file flushed.
  void Floor() {
    fs::create_directories(root_ / "floor");
    WriteSynced(root_ / "floor" / "answer.xml", answer_);
    for (int i = 0; i < kReports; ++i) {
      WriteSynced(root_ / "POINT" / "BORROWER" / (names_[i] + ".floor"), records_[i]);
    }
  }

 private:
  fs::path root_;
  HostFiles files_;
  std::string answer_;
  std::vector<std::string> records_;
  std::vector<std::string> names_;
  bench::QuietHost host_;
  RecordingImport import_;
};

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MailboxAnswerOf1000Reports(benchmark::State& state) {
  ReportRoad road;
  double road_total = 0;
  double floor_total = 0;
  for (auto _ : state) {
    const double road_time = Seconds([&] { road.Road(); });
    floor_total += Seconds([&] { road.Floor(); });
    road_total += road_time;
    state.SetIterationTime(road_time);
  }
  state.counters["floor_ms"] = floor_total * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = road_total / floor_total;
}
BENCHMARK(BM_MailboxAnswerOf1000Reports)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
