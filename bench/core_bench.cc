// Benchmarks of the work the scan cycle repeats: profile reads on LOS.ini-sized files,
// wildcard listings of an order folder, and parsing mailbox-sized answers.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drive_map.h"
#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "support/xml_document.h"

namespace tarnwick {
namespace {

// A temporary drive C: for the file benchmarks.
class BenchDrive {
 public:
  // mkdtemp fills the six X's in the pattern's own buffer and makes the folder; drive C: is then
  // mapped onto it, so a path such as "C:\\los.INI" resolves inside it.
  BenchDrive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-bench-XXXXXX");
    root_ = mkdtemp(pattern.data());
    DriveMap map;
    map.Map('C', root_);
    files_ = HostFiles(map);
  }
  // Removes the whole folder with every file a benchmark wrote into it.
  ~BenchDrive() { std::filesystem::remove_all(root_); }
  const std::filesystem::path& Root() const { return root_; }
  const HostFiles& Files() const { return files_; }

 private:
  std::filesystem::path root_;
  HostFiles files_;
};

void BM_GetIniValue(benchmark::State& state) {
  BenchDrive drive;
  std::ofstream ini(drive.Root() / "LOS.ini", std::ios::binary);
  // Each section gets ten keys, Key0 to Key9; Arg(1000) writes 1000 sections of eleven CRLF lines.
  for (int s = 0; s < state.range(0); ++s) {
    ini << "[Section " << s << "]\r\n";
    for (int k = 0; k < 10; ++k) ini << "Key" << k << "=Value " << s << "/" << k << "\r\n";
  }
  ini.close();
  // The last section is looked up, so the read passes every earlier one: with Arg(10) this is
  // "Section 9".
  const std::string last = "Section " + std::to_string(state.range(0) - 1);
  for (auto _ : state) {
    // The file name and key are spelled in a different case from what was written ("LOS.ini",
    // "Key9").
    benchmark::DoNotOptimize(GetIniValue(drive.Files(), "C:\\los.INI", last, "key9", ""));
  }
}
BENCHMARK(BM_GetIniValue)->Arg(10)->Arg(1000);

void BM_ListOrderFolder(benchmark::State& state) {
  BenchDrive drive;
  std::filesystem::create_directories(drive.Root() / "In");
  for (int i = 0; i < state.range(0); ++i) {
    // Odd numbers get ".833" and even ones ".txt", so the pattern matches half: five of Arg(10)'s
    // ten empty files.
    std::ofstream(drive.Root() / "In" / ("order" + std::to_string(i) + (i % 2 ? ".833" : ".txt")));
  }
  // The folder was made as "In" and is listed as "in".
  for (auto _ : state) benchmark::DoNotOptimize(drive.Files().List("C:\\in\\*.833"));
}
BENCHMARK(BM_ListOrderFolder)->Arg(10)->Arg(2000);

void BM_LoadMailboxAnswer(benchmark::State& state) {
  std::string xml = "<root><result>Success</result><imports>";
  for (int i = 0; i < state.range(0); ++i) {
    xml += "<import><orderid>" + std::to_string(i) + "</orderid><data><![CDATA[" +
           std::string(2000, 'x') + "]]></data></import>";
  }
  xml += "</imports></root>";
  for (auto _ : state) {
    XmlDocument document;
    benchmark::DoNotOptimize(document.LoadXmlBytes(xml));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_LoadMailboxAnswer)->Arg(1)->Arg(500);

}  // namespace
}  // namespace tarnwick
