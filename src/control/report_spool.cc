// The report spool on disk: "<name>.xml" holds an answer, "<name>.done" one line per report
// handed on.
#include "control/report_spool.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/host_fs.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowSpool(const std::string& folder, const std::string& why) {
  throw ControlError(kErrPathFileAccess,
                     "Path/File access error: cannot keep the report in " + folder + " (" + why +
                         "); check that the folder exists and may be written",
                     "ReportSpool");
}

// The spool folder's host path; a folder whose real path leaves its drive or install
// folder through a link is refused.
fs::path HostFolder(const HostFiles& files, const std::string& folder) {
  if (!files.ToHost(folder)) ThrowSpool(folder, "no such drive");
  return files.WritableHostPath(folder);
}

std::optional<std::string> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The entry names in the folder, oldest first.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(folder, ec)) {
    if (file.path().extension() == ".xml") names.push_back(file.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

ReportSpool::ReportSpool(const HostFiles& files, std::string folder)
    : files_(files), folder_(std::move(folder)) {}

SpoolEntry ReportSpool::Put(std::string_view answer) {
  const fs::path folder = HostFolder(files_, folder_);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) ThrowSpool(folder_, ec.message());
  // The next number after the newest entry.
  unsigned long long next = 1;
  std::vector<std::string> names = Names(folder);
  if (!names.empty()) {
    unsigned long long last = 0;
    std::from_chars(names.back().data(), names.back().data() + names.back().size(), last);
    next = last + 1;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%010llu", next);
  try {
    WriteFileDurably(folder / (std::string(name) + ".xml"), answer);
  } catch (const std::system_error& error) {
    ThrowSpool(folder_, error.what());
  }
  return SpoolEntry{name, std::string(answer), {}};
}

std::vector<SpoolEntry> ReportSpool::Entries() const {
  std::vector<SpoolEntry> entries;
  std::optional<fs::path> folder = files_.ToHost(folder_);
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec)) return entries;
  // A crash while an answer was written leaves only its temporary file (one a live writer of
  // another control holds is left alone); a crash while an entry was dropped may leave its
  // marks alone.
  RemoveAbandonedTemps(*folder / "");
  for (const auto& file : fs::directory_iterator(*folder, ec)) {
    const fs::path& path = file.path();
    if (path.extension() == ".done" && !fs::exists(fs::path(path).replace_extension(".xml"))) {
      fs::remove(path, ec);
    }
  }
  for (const std::string& name : Names(*folder)) {
    std::optional<std::string> answer = ReadAll(*folder / (name + ".xml"));
    if (!answer) continue;
    SpoolEntry entry{name, std::move(*answer), {}};
    std::ifstream marks(*folder / (name + ".done"));
    for (std::string line; std::getline(marks, line);) {
      size_t index = 0;
      auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), index);
      // A mark cut short by a crash has no line end and did not count.
      if (error == std::errc() && end == line.data() + line.size() && !marks.eof()) {
        entry.done.insert(index);
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void ReportSpool::MarkDone(SpoolEntry& entry, size_t index) {
  const fs::path folder = HostFolder(files_, folder_);
  try {
    AppendDurably(folder / (entry.name + ".done"), std::to_string(index) + "\n");
  } catch (const std::system_error& error) {
    ThrowSpool(folder_, error.what());
  }
  entry.done.insert(index);
}

void ReportSpool::Remove(const SpoolEntry& entry) {
  const fs::path folder = HostFolder(files_, folder_);
  std::error_code ec;
  // The answer goes first: marks without their answer are cleared on the next look.
  fs::remove(folder / (entry.name + ".xml"), ec);
  fs::remove(folder / (entry.name + ".done"), ec);
  try {
    SyncFolder(folder);
  } catch (const std::system_error&) {
    // The entry is gone for this run; at worst a crash brings back a finished answer whose
    // reports are all marked done, and it is dropped then.
  }
}

void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const ReportHandOff& hand_on) {
  const MailboxAnswer answer = ReadMailboxAnswerBytes(entry.answer);
  for (size_t i = 0; i < answer.imports.size(); ++i) {
    if (entry.done.contains(i)) continue;
    hand_on(i, answer.imports[i], [&spool, &entry, i] {
      if (!entry.done.contains(i)) spool.MarkDone(entry, i);
    });
    if (!entry.done.contains(i)) spool.MarkDone(entry, i);
  }
  spool.Remove(entry);
}

size_t FinishSpool(ReportSpool& spool, const ReportHandOff& hand_on) {
  size_t handed = 0;
  for (SpoolEntry& entry : spool.Entries()) {
    HandOnSpooled(
        spool, entry,
        [&](size_t index, const MailboxImport& report, const std::function<void()>& mark_done) {
          hand_on(index, report, mark_done);
          ++handed;
        });
  }
  return handed;
}

}  // namespace tarnwick
