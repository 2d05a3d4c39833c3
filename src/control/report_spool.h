// The report spool: a mailbox answer is the only copy of its reports (the server is never
// told they arrived), so the raw answer is kept on disk before any report is handed on,
// each report is marked done as it is handed on, and the answer is dropped when all are (the
// last ones are not marked: dropping the answer, flushed, records them).
// An answer left by a crash is finished on the next run, without handing a report twice.
//
// Every control of the workstation shares the spool. An entry is named for its age and for
// the user and LOS it came for, so only their control hands it on; the control handing an
// entry on holds it claimed, so no other control hands it on at the same time; and an entry
// that keeps failing is set aside in the "failed" folder so the ones after it go on.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/durable_file.h"
#include "platform/durable_writes.h"
#include "platform/file_claim.h"
#include "platform/host_fs.h"
#include "server/mailbox_answer.h"

namespace tarnwick {

// The spool folder under the install folder, and the folder of entries set aside.
inline constexpr const char* kSpoolFolderName = "spool\\";
inline constexpr const char* kFailedSpoolFolderName = "failed\\";
// The downloads on which an entry may fail to be handed on before it is set aside.
inline constexpr unsigned kSpoolFailuresBeforeSetAside = 3;

// The key of a user's entries: provider, subscriber and user, and the LOS (16 hex digits).
std::string SpoolKey(std::string_view provider_id, std::string_view subscriber_id,
                     std::string_view user_id, std::string_view los);

// One spooled answer, claimed by whoever holds it.
struct SpoolEntry {
  std::string name;  // "0000000001-<key>" ("0000000001" before entries had keys)
  // The answer's bytes as the server sent them, when just kept (Put); an entry found in the
  // spool (Entries) leaves them on disk until it is handed on, one entry at a time.
  std::string answer;
  std::size_t bytes = 0;  // the size of the answer's file, as found (Entries)
  std::set<size_t> done;  // indexes of the reports already handed on
  unsigned failures = 0;  // downloads on which handing it on failed
  bool finished = false;  // every report handed on and the entry dropped (Finish)
  FileClaim claim;
};

class ReportSpool {
 public:
  // `folder` is a Windows folder path ending in "\" (InstallDir & kSpoolFolderName); it is
  // made when the first answer is kept. `key` (SpoolKey) names the entries of this spool;
  // "" for entries of no key.
  ReportSpool(const HostFiles& files, std::string folder, std::string key = "");

  // Keeps the answer on disk (flushed, then named under a number no other entry has) and
  // returns its entry, claimed. Throws ControlError (75) naming the folder when it cannot be
  // written. With `group`, the answer is named at once but reaches the disk with the group's
  // Sync (with the first reports handed on, HandOnSpooledInRuns), which must come before
  // anything of it is handed on.
  SpoolEntry Put(std::string answer, SyncGroup* group = nullptr);
  // The answers of this spool's key still in the spool, and those of no key (kept before
  // entries had keys), oldest first, with the reports already done: those no other claim
  // holds, each claimed now (their bytes are read when they are handed on). Files a crash
  // left half-written are removed.
  std::vector<SpoolEntry> Entries() const;
  // Records, on disk, that report `index` of the entry has been handed on.
  void MarkDone(SpoolEntry& entry, size_t index);
  // The same for several reports at once, in one flush.
  void MarkDone(SpoolEntry& entry, const std::vector<size_t>& indexes);
  // Drops the entry and its marks, flushed, once its last reports are handed on: in place of
  // marking them, and as safe, for after a power cut it does not come back.
  void Finish(SpoolEntry& entry);
  // Drops the entry and its marks.
  void Remove(const SpoolEntry& entry);
  // Records, on disk, that handing the entry on failed on this download. Once that has
  // happened kSpoolFailuresBeforeSetAside times the entry is moved into the failed folder,
  // and the text returned tells the person where it is and what to do.
  std::optional<std::string> RecordFailure(SpoolEntry& entry);

  const std::string& Folder() const { return folder_; }
  const HostFiles& Files() const { return files_; }

 private:
  const HostFiles& files_;
  std::string folder_;
  std::string key_;
};

// Hands a report of a spooled answer on: to the LOS import. `mark_done` records the report
// as handed on; a hand-off calls it once the report is safe on the LOS side and before any
// step that must not run twice (the import file written, its import program not yet
// started), so a crash in between leaves the report on disk and never imports it twice.
using ReportHandOff = std::function<void(size_t index, const MailboxImport& report,
                                         const std::function<void()>& mark_done)>;

// Hands on each report of the entry that is not done yet, in order, marking each done when
// the hand-off says so or, at the latest, when it returns, and drops the entry when every
// report is done. When `hand_on` throws before marking, the entry stays with the reports
// done so far and the exception goes on: a ControlClosing as it is, any other failure
// recorded on the entry (RecordFailure) and raised as a ControlError, which names the entry
// when it was set aside. An entry that cannot be read fails so too.
void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const ReportHandOff& hand_on);
// The same for an entry just kept whose reports were read from the answer as it arrived:
// they are handed on from `reports`, without reading the answer again.
void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const std::vector<MailboxImport>& reports,
                   const ReportHandOff& hand_on);

// A file a report becomes in its LOS: a Windows path and its bytes.
struct ReportFile {
  std::string path;
  std::string bytes;
};
// A report readied for its LOS: its files, what is told once they are on the disk (before the
// report is marked done, so a kill between the two has the report handed on again and told
// again rather than never told), and what hands it to the LOS once it is marked done
// (starting the LOS's import program).
struct ReadiedReport {
  std::vector<ReportFile> files;
  std::function<void()> written;
  std::function<void()> start;
};
// Readies report `index` for its LOS, doing nothing that must not be done twice. Before it
// asks the person anything it calls `settle`, which hands on the reports readied before it.
using ReportReadying = std::function<ReadiedReport(size_t index, const MailboxImport& report,
                                                   const std::function<void()>& settle)>;
// The reports handed on in one run at most; a run also ends once its first report was
// readied a second ago, so a power cut never finds much written and not yet flushed.
inline constexpr size_t kReportsPerRun = 1000;

// Hands on the reports of the entry not done yet in runs: the files of a run's reports are
// written as they are readied and flushed together (with the entry's answer, when Put left it
// to `writes`), then each report's `written` is told, then the run is marked done in one
// flush (the answer's last run drops the answer instead), then each report is started, in
// order. A run ends when the readying is about to ask the person, after kReportsPerRun
// reports, and after the last. Reports come from `reports` (read as the answer arrived) or,
// when null, from the entry's answer. Failures as HandOnSpooled: what was readied before a
// failure is handed on; a run whose files or marks cannot be flushed is not, and stays.
void HandOnSpooledInRuns(ReportSpool& spool, SpoolEntry& entry,
                         const std::vector<MailboxImport>* reports, DurableWrites& writes,
                         const ReportReadying& ready);
// The same without a spool (one that could not keep the answer): nothing is marked.
void HandOnInRuns(const std::vector<MailboxImport>& reports, DurableWrites& writes,
                  const ReportReadying& ready);

// Finishes every answer left in the spool, oldest first (after a login, before the next
// download). Returns the number of reports handed on.
size_t FinishSpool(ReportSpool& spool, const ReportHandOff& hand_on);

}  // namespace tarnwick
