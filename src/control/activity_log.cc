// Writing the activity log line by line.
#include "control/activity_log.h"

#include <fmt/format.h>

#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "support/ascii_text.h"

namespace tarnwick {

void ActivityLog::LogActivity(const HostFiles& files, bool debug_mode, std::string_view install_dir,
                              std::string_view message) {
  // The check precedes the lock, so outside debug mode nothing is locked, no clock is read and no
  // file is touched.
  if (!debug_mode) return;
  std::lock_guard lock(mutex_);
  std::tm now = clock_.LocalNow();
  // The first line for a folder inserts an empty path here, and an empty path is what triggers
  // naming the file; folders are keyed exactly as given, without case folding.
  std::string& path = paths_[std::string(install_dir)];
  if (path.empty()) {
    std::string folder = std::string(install_dir) + "logs\\";
    EnsureDirectory(files, folder, true);
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and the % 100: tm_mon 2 with
    // tm_year 124 gives "03-…-24".
    path =
        folder + fmt::format("{:02}-{:02}-{:02} {:02}{:02}{:02}.log", now.tm_mon + 1, now.tm_mday,
                             now.tm_year % 100, now.tm_hour, now.tm_min, now.tm_sec);
    // The note is written only when the file is first named, so it heads each folder's file once.
    if (!opening_note_.empty()) {
      files.AppendFile(path, GeneralDate(now) + ": " + opening_note_ + "\r\n");
    }
  }
  files.AppendFile(path, GeneralDate(now) + ": " + MaskPasswords(message) + "\r\n");
}

void ActivityLog::SetOpeningNote(std::string note) {
  std::lock_guard lock(mutex_);
  opening_note_ = std::move(note);
}

std::string ActivityLog::Path(std::string_view install_dir) const {
  std::lock_guard lock(mutex_);
  auto it = paths_.find(install_dir);
  return it == paths_.end() ? "" : it->second;
}

std::string MaskPasswords(std::string_view message) {
  // A plain scan, not a regular expression: logged documents can be large.
  std::string out;
  out.reserve(message.size());
  size_t i = 0;
  while (i < message.size()) {
    // The character after the nine-character "<password" must be '>' or a space, so a longer tag
    // name such as "<passwordHint>" is copied as it stands.
    if (message[i] == '<' && StartsWithNoCase(message.substr(i), "<password") &&
        i + 9 < message.size() && (message[i + 9] == '>' || message[i + 9] == ' ')) {
      size_t open_end = message.find('>', i);
      size_t close = message.find("</", open_end);
      // A self-closing "<password/>" has no text to hide; otherwise the start tag is kept, "****"
      // stands for its text, and copying resumes at "</", so the closing tag survives.
      if (open_end != std::string_view::npos && close != std::string_view::npos &&
          message[open_end - 1] != '/') {
        out.append(message.substr(i, open_end + 1 - i)).append("****");
        i = close;
        continue;
      }
    }
    // Form names count only at a field's start (the message start, or after &, ?, space or
    // newline), so "XOldPass=" is not masked.
    bool at_field_start = i == 0 || message[i - 1] == '&' || message[i - 1] == '?' ||
                          message[i - 1] == ' ' || message[i - 1] == '\n';
    bool masked = false;
    for (std::string_view name : {"OldPass=", "NewPass=", "NewPass2="}) {
      if (!at_field_start || message.compare(i, name.size(), name) != 0) continue;
      out.append(name).append("****");
      i += name.size();
      // The value hidden runs up to the next '&' or line end, which are then copied.
      while (i < message.size() && message[i] != '&' && message[i] != '\r' && message[i] != '\n') {
        ++i;
      }
      masked = true;
      break;
    }
    if (masked) continue;
    out += message[i++];
  }
  return out;
}

}  // namespace tarnwick
