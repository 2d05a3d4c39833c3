// The report spool on disk: "<name>.xml" holds an answer, "<name>.done" one line per report
// handed on, "<name>.fails" one line per download on which handing it on failed. An entry's
// claim is a lock on its ".xml" file.
#include "control/report_spool.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/host_fs.h"
#include "support/control_closing.h"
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

// The number and key of an entry's name: "0000000012-<key>" or "0000000012".
struct EntryName {
  unsigned long long number = 0;
  std::string key;
};
std::optional<EntryName> ParseName(const std::string& name) {
  EntryName parsed;
  const char* end = name.data() + name.size();
  auto [at, error] = std::from_chars(name.data(), end, parsed.number);
  if (error != std::errc() || at == name.data()) return std::nullopt;
  if (at != end && *at != '-') return std::nullopt;
  if (at != end) parsed.key.assign(at + 1, end);
  return parsed;
}

// The entry names in the folder, oldest first. Marks whose answer is gone are removed on the
// way: a crash while an entry was dropped may leave them, and they must not be taken for
// those of the next answer given the same name.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(folder, ec)) {
    const fs::path& path = file.path();
    if (path.extension() == ".xml" && ParseName(path.stem().string())) {
      names.push_back(path.stem().string());
    } else if ((path.extension() == ".done" || path.extension() == ".fails") &&
               !fs::exists(fs::path(path).replace_extension(".xml"), ec)) {
      fs::remove(path, ec);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Removes the marks files of the entry `name`, if any.
void RemoveMarks(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (const char* marks : {".done", ".fails"}) fs::remove(folder / (name + marks), ec);
}

// Whether marking `indexes` leaves none of the entry's `total` reports undone. Asked at each
// mark, so it does not walk the marks: those of no report (from a damaged marks file) sort last.
bool Completes(const SpoolEntry& entry, const std::vector<size_t>& indexes, size_t total) {
  size_t done = entry.done.size() -
                static_cast<size_t>(std::distance(entry.done.lower_bound(total), entry.done.end()));
  for (const size_t index : indexes) done += index < total && !entry.done.contains(index) ? 1 : 0;
  return done >= total;
}

// Records the reports as handed on; the last of the entry's `total` drops the entry instead.
void MarkOrFinish(ReportSpool& spool, SpoolEntry& entry, const std::vector<size_t>& indexes,
                  size_t total) {
  if (Completes(entry, indexes, total)) {
    spool.Finish(entry);
    entry.done.insert(indexes.begin(), indexes.end());
  } else {
    spool.MarkDone(entry, indexes);
  }
}

// The lines of a marks file that a crash did not cut short.
std::vector<std::string> WholeLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!in.eof()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string SpoolKey(std::string_view provider_id, std::string_view subscriber_id,
                     std::string_view user_id, std::string_view los) {
  // FNV-1a over the four values, letter case aside: the same on every run and every machine.
  std::uint64_t hash = 14695981039346656037ULL;
  for (std::string_view part : {provider_id, subscriber_id, user_id, los}) {
    for (char c : part) {
      hash ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
      hash *= 1099511628211ULL;
    }
    hash ^= 0xff;
    hash *= 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

ReportSpool::ReportSpool(const HostFiles& files, std::string folder, std::string key)
    : files_(files), folder_(std::move(folder)), key_(std::move(key)) {}

SpoolEntry ReportSpool::Put(std::string answer, SyncGroup* group) {
  const fs::path folder = HostFolder(files_, folder_);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) ThrowSpool(folder_, ec.message());
  // After the newest entry; a number another control took meanwhile makes it take the next.
  unsigned long long newest = 0;
  for (const std::string& name : Names(folder)) {
    newest = std::max(newest, ParseName(name)->number);
  }
  const std::string suffix = (key_.empty() ? "" : "-" + key_) + ".xml";
  try {
    SyncGroup own;
    SyncGroup& sync = group != nullptr ? *group : own;
    sync.Enter(folder);
    NewFile file = WriteNewFile(
        folder, answer,
        [&](unsigned attempt) {
          char number[32];
          std::snprintf(number, sizeof number, "%010llu", newest + 1 + attempt);
          return number + suffix;
        },
        sync);
    SpoolEntry entry;
    entry.name = fs::path(file.name).stem().string();
    entry.answer = std::move(answer);
    entry.claim = std::move(file.claim);
    // Its marks file is made by the first mark; marks a crash left under its name went with
    // the look for the newest entry, before the answer took the name.
    if (group == nullptr) own.Sync();
    return entry;
  } catch (const std::system_error& error) {
    ThrowSpool(folder_, error.what());
  }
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
  for (const std::string& name : Names(*folder)) {
    const std::string key = ParseName(name)->key;
    if (!key.empty() && key != key_) continue;
    // Held by another control (which hands it on, or is setting it aside), or gone since.
    std::optional<FileClaim> claim = FileClaim::Try(*folder / (name + ".xml"));
    if (!claim) continue;
    SpoolEntry entry;
    entry.name = name;
    entry.bytes = static_cast<std::size_t>(fs::file_size(*folder / (name + ".xml"), ec));
    if (ec) entry.bytes = 0;
    for (const std::string& line : WholeLines(*folder / (name + ".done"))) {
      size_t index = 0;
      auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), index);
      if (error == std::errc() && end == line.data() + line.size()) entry.done.insert(index);
    }
    entry.failures = static_cast<unsigned>(WholeLines(*folder / (name + ".fails")).size());
    entry.claim = std::move(*claim);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void ReportSpool::MarkDone(SpoolEntry& entry, size_t index) {
  MarkDone(entry, std::vector<size_t>{index});
}

void ReportSpool::MarkDone(SpoolEntry& entry, const std::vector<size_t>& indexes) {
  if (indexes.empty()) return;
  const fs::path folder = HostFolder(files_, folder_);
  std::string lines;
  for (const size_t index : indexes) lines += std::to_string(index) + "\n";
  try {
    AppendDurably(folder / (entry.name + ".done"), lines);
  } catch (const std::system_error& error) {
    ThrowSpool(folder_, error.what());
  }
  entry.done.insert(indexes.begin(), indexes.end());
}

void ReportSpool::Finish(SpoolEntry& entry) {
  const fs::path folder = HostFolder(files_, folder_);
  const fs::path answer = folder / (entry.name + ".xml");
  // The answer goes first: marks without their answer are cleared on the next look.
  if (::unlink(answer.c_str()) != 0 && errno != ENOENT) {
    const std::error_code error(errno, std::generic_category());
    ThrowSpool(folder_, "cannot remove " + answer.string() + ": " + error.message());
  }
  RemoveMarks(folder, entry.name);
  try {
    SyncFolder(folder);
  } catch (const std::system_error& error) {
    ThrowSpool(folder_, error.what());
  }
  entry.finished = true;
}

void ReportSpool::Remove(const SpoolEntry& entry) {
  const fs::path folder = HostFolder(files_, folder_);
  std::error_code ec;
  // The answer goes first: marks without their answer are cleared on the next look.
  fs::remove(folder / (entry.name + ".xml"), ec);
  RemoveMarks(folder, entry.name);
  // Not flushed: at worst a power cut brings back a finished answer whose reports are all
  // marked done, and it is dropped then.
}

std::optional<std::string> ReportSpool::RecordFailure(SpoolEntry& entry) {
  // Every report of a finished entry was handed on: there is nothing left to try again.
  if (entry.finished) return std::nullopt;
  const fs::path folder = HostFolder(files_, folder_);
  try {
    AppendDurably(folder / (entry.name + ".fails"), "failed\n");
  } catch (const std::system_error& error) {
    ThrowSpool(folder_, error.what());
  }
  ++entry.failures;
  if (entry.failures < kSpoolFailuresBeforeSetAside) return std::nullopt;

  // Set aside under a name no entry set aside before has; the answer goes first, so the
  // entry leaves the spool whole.
  const fs::path failed = folder / "failed";
  std::error_code ec;
  fs::create_directories(failed, ec);
  std::string name;
  for (int n = 0; n < 1000 && name.empty(); ++n) {
    const std::string candidate = n == 0 ? entry.name : entry.name + "." + std::to_string(n);
    if (::link((folder / (entry.name + ".xml")).c_str(), (failed / (candidate + ".xml")).c_str()) ==
        0) {
      name = candidate;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (name.empty()) return std::nullopt;
  fs::remove(folder / (entry.name + ".xml"), ec);
  for (const char* marks : {".done", ".fails"}) {
    const fs::path path = folder / (entry.name + marks);
    // No report marked: nothing to set aside.
    if (fs::file_size(path, ec) == 0 && !ec) {
      fs::remove(path, ec);
    } else {
      fs::rename(path, failed / (name + marks), ec);
    }
  }
  try {
    SyncFolder(failed);
    SyncFolder(folder);
  } catch (const std::system_error&) {
    // Where the entry ends up after a power cut, it is whole: in the spool or set aside.
  }
  const std::string windows_path = folder_ + kFailedSpoolFolderName + name + ".xml";
  return "The reports of this download could not be handed on after " +
         std::to_string(kSpoolFailuresBeforeSetAside) + " tries, so they were set aside in " +
         windows_path + " (on this computer " + (failed / (name + ".xml")).string() +
         "); later reports are handed on as usual. Mend what the error names, then ask your "
         "provider to send these reports again, or give that file to your support person.";
}

namespace {

// Hands on the entry's reports, those given or else those read from its answer, through
// `hand_on_all`; `on_failure` runs first when that fails. Failures are recorded on the entry.
void HandOn(ReportSpool& spool, SpoolEntry& entry, const std::vector<MailboxImport>* given,
            const std::function<void(const std::vector<MailboxImport>& reports)>& hand_on_all,
            const std::function<void()>& on_failure = {}) {
  try {
    MailboxAnswer answer;
    if (given == nullptr) {
      // Read now, not when the entry was found: one kept answer in memory at a time.
      std::optional<std::string> bytes =
          entry.answer.empty() ? entry.claim.Read() : std::move(entry.answer);
      if (bytes) answer = ReadMailboxAnswerBytes(*bytes);
      if (!bytes || !answer.Valid()) {
        throw ControlError(kErrPathFileAccess,
                           "The kept download " + spool.Folder() + entry.name +
                               ".xml cannot be read" +
                               (bytes ? " as XML (" + answer.parse_error.reason + ")" : ""),
                           "ReportSpool");
      }
    }
    // The reports are read out: the file on disk is the answer's copy from here on.
    entry.answer = std::string();
    hand_on_all(given != nullptr ? *given : answer.imports);
  } catch (const ControlClosing&) {
    if (on_failure) on_failure();
    throw;
  } catch (const std::exception& error) {
    if (on_failure) on_failure();
    const ControlError failure = AsControlError(error);
    std::optional<std::string> set_aside;
    try {
      set_aside = spool.RecordFailure(entry);
    } catch (const ControlError&) {
      // A spool that cannot be written keeps the entry as it is; the first failure is told.
    }
    if (!set_aside) throw failure;
    throw ControlError(failure.Number(), failure.Description() + ". " + *set_aside,
                       failure.Source());
  }
  if (!entry.finished) spool.Remove(entry);
}

void HandOnEach(ReportSpool& spool, SpoolEntry& entry, const std::vector<MailboxImport>* given,
                const ReportHandOff& hand_on) {
  HandOn(spool, entry, given, [&](const std::vector<MailboxImport>& reports) {
    for (size_t i = 0; i < reports.size(); ++i) {
      if (entry.done.contains(i)) continue;
      const auto mark = [&spool, &entry, &reports, i] {
        if (!entry.done.contains(i) && !entry.finished)
          MarkOrFinish(spool, entry, {i}, reports.size());
      };
      hand_on(i, reports[i], mark);
      mark();
    }
  });
}

// The reports readied and not yet handed on: their files written, waiting for one flush.
class Run {
 public:
  using Mark = std::function<void(const std::vector<size_t>& indexes)>;
  Run(DurableWrites& writes, Mark mark) : writes_(writes), mark_(std::move(mark)) {}

  void Add(size_t index, ReadiedReport readied) {
    if (starts_.empty()) first_ = std::chrono::steady_clock::now();
    for (const ReportFile& file : readied.files) writes_.Write(file.path, file.bytes);
    indexes_.push_back(index);
    writtens_.push_back(std::move(readied.written));
    starts_.push_back(std::move(readied.start));
    if (starts_.size() >= kReportsPerRun ||
        std::chrono::steady_clock::now() - first_ >= std::chrono::seconds(1)) {
      Settle();
    }
  }

  // The run's files (and whatever else the writes' group holds) flushed, each report's
  // writing told, then the run marked done, then each report started. A run that could not be
  // flushed or marked is given up: its reports stay to be handed on again, and nothing more is
  // handed on here.
  void Settle() {
    if (broken_) return;
    try {
      writes_.Commit();
      for (const auto& written : std::exchange(writtens_, {})) {
        if (written) written();
      }
      if (!indexes_.empty()) mark_(indexes_);
    } catch (...) {
      broken_ = true;
      throw;
    }
    indexes_.clear();
    std::vector<std::function<void()>> starts = std::move(starts_);
    starts_.clear();
    // Each marked report is started, whatever became of the one before.
    std::exception_ptr first_failure;
    for (const auto& start : starts) {
      try {
        if (start) start();
      } catch (...) {
        if (!first_failure) first_failure = std::current_exception();
      }
    }
    if (first_failure) std::rethrow_exception(first_failure);
  }

  // After a failure: what was readied before it is handed on, the failure told as it is.
  void SettleQuietly() {
    try {
      Settle();
    } catch (const std::exception&) {
      // The first failure is the one told; these reports stay if they were not marked.
    }
  }

 private:
  DurableWrites& writes_;
  Mark mark_;
  std::vector<size_t> indexes_;
  std::vector<std::function<void()>> writtens_;
  std::vector<std::function<void()>> starts_;
  std::chrono::steady_clock::time_point first_;
  bool broken_ = false;
};

void HandOnRun(Run& run, const std::vector<MailboxImport>& reports, const std::set<size_t>& done,
               const ReportReadying& ready) {
  const std::function<void()> settle = [&run] { run.Settle(); };
  for (size_t i = 0; i < reports.size(); ++i) {
    if (done.contains(i)) continue;
    run.Add(i, ready(i, reports[i], settle));
  }
  run.Settle();
}

}  // namespace

void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const ReportHandOff& hand_on) {
  HandOnEach(spool, entry, nullptr, hand_on);
}

void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const std::vector<MailboxImport>& reports,
                   const ReportHandOff& hand_on) {
  HandOnEach(spool, entry, &reports, hand_on);
}

void HandOnSpooledInRuns(ReportSpool& spool, SpoolEntry& entry,
                         const std::vector<MailboxImport>* reports, DurableWrites& writes,
                         const ReportReadying& ready) {
  size_t total = 0;
  Run run(writes, [&spool, &entry, &total](const std::vector<size_t>& indexes) {
    MarkOrFinish(spool, entry, indexes, total);
  });
  HandOn(
      spool, entry, reports,
      [&](const std::vector<MailboxImport>& all) {
        total = all.size();
        HandOnRun(run, all, entry.done, ready);
      },
      [&run] { run.SettleQuietly(); });
}

void HandOnInRuns(const std::vector<MailboxImport>& reports, DurableWrites& writes,
                  const ReportReadying& ready) {
  Run run(writes, [](const std::vector<size_t>&) {});
  try {
    HandOnRun(run, reports, {}, ready);
  } catch (...) {
    run.SettleQuietly();
    throw;
  }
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
