// The report road's disk cost: one mailbox answer of N Point reports read as it arrives, kept
// in the spool, each report record written beside its borrower file, marked done and handed to
// a recording import, the spool emptied — as the Point download does it — against the floor of
// writing the same bytes (the answer and each record) with an fsync each. The borrower folder
// holds the files of earlier loans too, as Point's does. The "ratio" counter is road time over
// floor time, both measured in the same run. The "bare_ratio" counter is, over the same floor,
// the file operations and flushes the road cannot do without, made with plain system calls and
// nothing else: the answer linked into a folder of its own, each record put in place under its
// name, one flush of the file system, the answer dropped and its folder flushed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/quiet_host.h"
#include "control/mailbox_cycle.h"
#include "control/report_spool.h"
#include "los/point_report_import.h"
#include "platform/drive_map.h"
#include "platform/durable_writes.h"
#include "platform/host_fs.h"
#include "server/mailbox_answer.h"
#include "support/step_trail.h"
#include "ui/host.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Borrower files of loans whose reports came before: the folder only grows.
constexpr int kEarlierLoans = 1000;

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

void Check(bool done, const fs::path& path) {
  if (!done) throw std::runtime_error("cannot write " + path.string());
}

// A new file of `bytes` under `path`, made without a name and then linked, unflushed.
void LinkNew(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.parent_path().c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  Check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0,
        path);
  ::close(fd);
}

// A drive C: with a Point borrower folder of `reports` borrower files (and those of earlier
// loans) and the answer that brings a report for each.
class ReportRoad {
 public:
  explicit ReportRoad(int reports) : reports_(reports) {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-bench-XXXXXX");
    root_ = mkdtemp(pattern.data());
    DriveMap map;
    map.Map('C', root_);
    files_ = HostFiles(map);
    fs::create_directories(root_ / "POINT" / "BORROWER");
    fs::create_directories(root_ / "POINT" / "INTRFACE" / "CREDIT");
    std::ofstream(root_ / "POINT" / "INTRFACE" / "CREDIT" / "KAVRO.IMP") << "template";
    for (int i = 0; i < kEarlierLoans; ++i) {
      std::ofstream(root_ / "POINT" / "BORROWER" / ("E" + std::to_string(i) + ".BRW")) << "loan";
    }
    answer_ = "<root><interfaces><interface><imports>";
    for (int i = 0; i < reports; ++i) {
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
    // Road and floor start from a disk with nothing of the setup left to write.
    ::sync();
  }
  ~ReportRoad() { fs::remove_all(root_); }
  ReportRoad(const ReportRoad&) = delete;
  ReportRoad& operator=(const ReportRoad&) = delete;

  // The answer read as it arrives, spooled, each report written and handed to the import, the
  // spool emptied: the Point download's road.
  void Road() {
    import_.lines.clear();
    MailboxAnswer answer = ReadMailboxAnswerBytes(answer_);
    ReportSpool spool(files_, "C:\\Tarnwick\\spool\\");
    DurableWrites writes(files_);
    SpoolEntry entry = spool.Put(answer_, &writes.Group());
    std::string borrower_dir = "C:\\POINT\\BORROWER\\";
    std::vector<std::string> pending;
    StepTrail steps;
    const PointImportState state{
        true, "C:\\POINT\\import.exe", "C:\\POINT\\INTRFACE\\CREDIT\\", "", borrower_dir, pending};
    HandOnSpooledInRuns(
        spool, entry, &answer.imports, writes,
        [&](size_t, const MailboxImport& report, const std::function<void()>& settle) {
          const PointImportPorts ports{host_, files_, import_, [](const std::string&) {},
                                       steps, {},     settle};
          return ReadyPointReport(report.data, state, ports);
        });
    if (import_.lines.size() != static_cast<size_t>(reports_)) {
      throw std::runtime_error("a report was not imported");
    }
  }

  // What the road must do to disk and nothing more: the answer made and linked, each record
  // written under a temporary name and put in place, one syncfs for all of it, then the
  // answer removed and its folder flushed.
  void Bare() {
    const fs::path answer = root_ / "bare" / "answer.xml";
    fs::create_directories(answer.parent_path());
    LinkNew(answer, answer_);
    for (int i = 0; i < reports_; ++i) {
      const fs::path record = root_ / "POINT" / "BORROWER" / (names_[i] + ".bare");
      const fs::path temp = record.string() + ".tmp";
      LinkNew(temp, records_[i]);
      Check(::rename(temp.c_str(), record.c_str()) == 0, record);
    }
    const int root = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(root >= 0 && ::syncfs(root) == 0, root_);
    ::close(root);
    const int folder = ::open(answer.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(::unlink(answer.c_str()) == 0 && folder >= 0 && ::fsync(folder) == 0, answer);
    ::close(folder);
  }

  // The same bytes to the same folders, each file flushed.
  void Floor() {
    fs::create_directories(root_ / "floor");
    WriteSynced(root_ / "floor" / "answer.xml", answer_);
    for (int i = 0; i < reports_; ++i) {
      WriteSynced(root_ / "POINT" / "BORROWER" / (names_[i] + ".floor"), records_[i]);
    }
  }

 private:
  int reports_;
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

void BM_ReportRoad(benchmark::State& state) {
  const int reports = static_cast<int>(state.range(0));
  // Made once for each size: the benchmark runs each size several times, and making and
  // removing a thousand loans' files each time would leave the disk busy with that instead.
  static std::map<int, std::unique_ptr<ReportRoad>> roads;
  std::unique_ptr<ReportRoad>& made = roads[reports];
  if (!made) made = std::make_unique<ReportRoad>(reports);
  ReportRoad& road = *made;
  double road_total = 0;
  double floor_total = 0;
  double bare_total = 0;
  for (auto _ : state) {
    // Road, floor and bare operations take turns, so all meet the same disk.
    const double road_time = Seconds([&] { road.Road(); });
    floor_total += Seconds([&] { road.Floor(); });
    bare_total += Seconds([&] { road.Bare(); });
    road_total += road_time;
    state.SetIterationTime(road_time);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor_total * 1000 / runs;
  state.counters["us_per_report"] = road_total * 1e6 / runs / reports;
  state.counters["ratio"] = road_total / floor_total;
  state.counters["bare_ratio"] = bare_total / floor_total;
}
BENCHMARK(BM_ReportRoad)
    ->ArgName("reports")
    ->Arg(1)
    ->Arg(100)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
