// The report spool: a mailbox answer is the only copy of its reports (the server is never
// told they arrived), so the raw answer is kept on disk before any report is handed on,
// each report is marked done as it is handed on, and the answer is dropped when all are.
// An answer left by a crash is finished on the next run, without handing a report twice.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_fs.h"
#include "server/mailbox_answer.h"

namespace tarnwick {

// The spool folder under the install folder.
inline constexpr const char* kSpoolFolderName = "spool\\";

// One spooled answer.
struct SpoolEntry {
  std::string name;       // "0000000001": entries sort by age
  std::string answer;     // the answer's bytes as the server sent them
  std::set<size_t> done;  // indexes of the reports already handed on
};

class ReportSpool {
 public:
  // `folder` is a Windows folder path ending in "\" (InstallDir & kSpoolFolderName); it is
  // made when the first answer is kept.
  ReportSpool(const HostFiles& files, std::string folder);

  // Keeps the answer on disk (flushed, then named) and returns its entry. Throws
  // ControlError (75) naming the folder when it cannot be written.
  SpoolEntry Put(std::string_view answer);
  // The answers still in the spool, oldest first, with the reports already done. Files a
  // crash left half-written are removed.
  std::vector<SpoolEntry> Entries() const;
  // Records, on disk, that report `index` of the entry has been handed on.
  void MarkDone(SpoolEntry& entry, size_t index);
  // Drops the entry and its marks.
  void Remove(const SpoolEntry& entry);

  const std::string& Folder() const { return folder_; }

 private:
  const HostFiles& files_;
  std::string folder_;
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
// done so far and the exception goes on.
void HandOnSpooled(ReportSpool& spool, SpoolEntry& entry, const ReportHandOff& hand_on);

// Finishes every answer left in the spool, oldest first (after a login, before the next
// download). Returns the number of reports handed on.
size_t FinishSpool(ReportSpool& spool, const ReportHandOff& hand_on);

}  // namespace tarnwick
