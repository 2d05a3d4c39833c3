// The workstation: what the controls of one agent share. `run` builds one and hands it to
// each control it makes; nothing else of the agent is shared between controls.
#pragma once

#include <memory>
#include <utility>

#include "control/activity_log.h"
#include "platform/answer_gate.h"
#include "platform/child_reaper.h"
#include "platform/desktop_notifier.h"
#include "platform/drive_map.h"
#include "platform/host_fs.h"
#include "platform/password_keyring.h"
#include "platform/wall_clock.h"

namespace tarnwick {

class Workstation {
 public:
  Workstation(DriveMap drives, const WallClock& clock) : files_(std::move(drives)), log_(clock) {}
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  // The files of the drive map. A control works on a copy of its own, confined to its install
  // folder too.
  const HostFiles& Files() const { return files_; }
  // The activity log every control of the workstation writes to.
  ActivityLog& Log() { return log_; }
  // The reaper of every program the controls start.
  ChildReaper& Reaper() { return reaper_; }
  // The bound on the memory of the answers every control receives and reads at once; each
  // control's HTTP client takes its large answers' shares here.
  AnswerGate& Answers() { return answers_; }

  // The desktop keyring remembered passwords are kept in; null: they stay in the settings
  // store (the agent runs where no keyring answers, or is under test).
  PasswordKeyring* Keyring() const { return keyring_.get(); }
  void UseKeyring(std::unique_ptr<PasswordKeyring> keyring) { keyring_ = std::move(keyring); }
  // Where the controls tell the person of a report handed on, an order refused, a report
  // that could not be handed on; silent unless the agent gives a notifier.
  DesktopNotifier& Notices() { return notifier_ ? *notifier_ : silent_; }
  void UseNotifier(std::unique_ptr<DesktopNotifier> notifier) { notifier_ = std::move(notifier); }

 private:
  HostFiles files_;
  ActivityLog log_;
  ChildReaper reaper_;
  AnswerGate answers_;
  std::unique_ptr<PasswordKeyring> keyring_;
  SilentNotifier silent_;
  std::unique_ptr<DesktopNotifier> notifier_;
};

}  // namespace tarnwick
