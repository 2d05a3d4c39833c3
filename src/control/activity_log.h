// The activity log: a plain text file of the XML exchanged with the server and the steps of
// mailbox downloads, written only in debug mode, for a support person to read.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/wall_clock.h"

namespace tarnwick {

class ActivityLog {
 public:
  explicit ActivityLog(const WallClock& clock) : clock_(clock) {}

  // Writes "general date: message" and a CR LF, opening and closing the file for the line.
  // Does nothing at all unless debug_mode. The file is named at the first line written:
  // install_dir (ending in "\") & "logs\MM-DD-YY hhnnss.log". Passwords in the message are
  // written as "****". A file system error propagates as ControlError.
  void LogActivity(bool debug_mode, std::string_view install_dir, std::string_view message);

  // A line written once, ahead of the first line of the file, when the log opens.
  void SetOpeningNote(std::string note);

  // The file of this log, "" until its first line.
  std::string Path() const;

  // The log of the process: every control of one process writes to the same file.
  static ActivityLog& Process();

 private:
  const WallClock& clock_;
  mutable std::mutex mutex_;
  std::string path_;
  std::string opening_note_;
};

// The message with the password element's text and the OldPass/NewPass/NewPass2 form values
// replaced by "****".
std::string MaskPasswords(std::string_view message);

}  // namespace tarnwick
