// The report spool on disk: "<name>.xml" holds an answer, "<name>.done" one line per report
// handed on, "<name>.fails" one line per download on which handing it on failed. An entry's
// claim is a lock on its ".xml" file.
#include "control/report_spool.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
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

// The entry names in the folder, oldest first.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(folder, ec)) {
    if (file.path().extension() == ".xml" && ParseName(file.path().stem().string())) {
      names.push_back(file.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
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

SpoolEntry ReportSpool::Put(std::string answer) {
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
    NewFile file = WriteNewFileDurably(folder, answer, [&](unsigned attempt) {
      char number[32];
      std::snprintf(number, sizeof number, "%010llu", newest + 1 + attempt);
      return number + suffix;
    });
    SpoolEntry entry;
    entry.name = fs::path(file.name).stem().string();
    entry.answer = std::move(answer);
    entry.claim = std::move(file.claim);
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
  for (const auto& file : fs::directory_iterator(*folder, ec)) {
    const fs::path& path = file.path();
    if ((path.extension() == ".done" || path.extension() == ".fails") &&
        !fs::exists(fs::path(path).replace_extension(".xml"))) {
      fs::remove(path, ec);
    }
  }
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
  fs::remove(folder / (entry.name + ".fails"), ec);
  try {
    SyncFolder(folder);
  } catch (const std::system_error&) {
    // The entry is gone for this run; at worst a crash brings back a finished answer whose
    // reports are all marked done, and it is dropped then.
  }
}

std::optional<std::string> ReportSpool::RecordFailure(SpoolEntry& entry) {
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
    fs::rename(folder / (entry.name + marks), failed / (name + marks), ec);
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

// Hands on the entry's reports: those given, or else those read from its answer.
void HandOn(ReportSpool& spool, SpoolEntry& entry, const std::vector<MailboxImport>* given,
            const ReportHandOff& hand_on) {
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
    const std::vector<MailboxImport>& reports = given != nullptr ? *given : answer.imports;
    for (size_t i = 0; i < reports.size(); ++i) {
      if (entry.done.contains(i)) continue;
      hand_on(i, reports[i], [&spool, &entry, i] {
        if (!entry.done.contains(i)) spool.MarkDone(entry, i);
      });
      if (!entry.done.contains(i)) spool.MarkDone(entry, i);
    }
  } catch (const ControlClosing&) {
    throw;
  } catch (const std::exception& error) {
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
  spool.Remove(entry);
}

}  // namespace

void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const ReportHandOff& hand_on) {
  HandOn(spool, entry, nullptr, hand_on);
}

void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const std::vector<MailboxImport>& reports,
                   const ReportHandOff& hand_on) {
  HandOn(spool, entry, &reports, hand_on);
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
