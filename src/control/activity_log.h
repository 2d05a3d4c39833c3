// The activity log: a plain text file of the XML exchanged with the server and the steps of
// mailbox downloads, written only in debug mode, for a support person to read.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/host_fs.h"
#include "platform/wall_clock.h"

namespace tarnwick {

class ActivityLog {
 public:
  explicit ActivityLog(const WallClock& clock) : clock_(clock) {}

  // Writes "general date: message" and a CR LF through `files`, opening and closing the file
  // for the line. Does nothing at all unless debug_mode. Each install folder has its file,
  // named at the first line written there: install_dir (ending in "\") & "logs\MM-DD-YY
  // hhnnss.log". Passwords in the message are written as "****". A file system error
  // propagates as ControlError.
  void LogActivity(const HostFiles& files, bool debug_mode, std::string_view install_dir,
                   std::string_view message);

  // A line written once, ahead of the first line of the file, when the log opens.
  void SetOpeningNote(std::string note);

  // The file of this log in an install folder, "" until its first line there.
  std::string Path(std::string_view install_dir) const;

 private:
  const WallClock& clock_;
  mutable std::mutex mutex_;
  // The file of each install folder, by the folder as given.
  std::map<std::string, std::string, std::less<>> paths_;
  std::string opening_note_;
};

// The message with the password element's text and the OldPass/NewPass/NewPass2 form values
// replaced by "****".
std::string MaskPasswords(std::string_view message);

}  // namespace tarnwick
