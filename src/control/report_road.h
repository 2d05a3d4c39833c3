// What the report road (the mailbox download, an X12 LOS's link programs and report files)
// reaches of its control: the few things it shows on the face, and the parts of the
// control's state it reads or moves on. The control hands these out; the road never sees
// the whole form.
#pragma once

#include <string>
#include <string_view>

#include "control/scan_state.h"
#include "los/point_environment.h"
#include "platform/answer_gate.h"
#include "platform/desktop_notifier.h"
#include "platform/host_fs.h"
#include "platform/wall_clock.h"
#include "server/session.h"
#include "server/transport.h"
#include "settings/los_settings.h"
#include "settings/settings_store.h"
#include "ui/host.h"

namespace tarnwick {

class EventLoop;

class ReportFace {
 public:
  virtual ~ReportFace() = default;
  // The status line.
  virtual void ShowStatus(std::string_view text) = 0;
  // The server's error: the status line in red, the server's text on the error line.
  virtual void ShowServerError(std::string_view status, std::string_view error) = 0;
  // The Continue Scanning button.
  virtual void OfferContinue() = 0;
  // Closes the hosting browser window (when one was recorded).
  virtual void CloseWindow() = 0;
  // What a link program is doing, on the order panel's description line.
  virtual void ShowProgramStep(std::string_view text) = 0;
  // The error line: in black, a note of what the control waits for or why its page closes;
  // with `alarm`, in red, a trouble that passes by itself.
  virtual void ShowNote(std::string_view text, bool alarm) = 0;
  // Hides the error line when it still shows `text`: what was said since stays.
  virtual void TakeBackNote(std::string_view text) = 0;
  // The seconds between two mailbox downloads while scanning.
  virtual int MailboxPollSeconds() const = 0;
  // A line of the activity log (written only in debug mode).
  virtual void Log(std::string_view line) = 0;
  // True when Log writes: only then is a whole answer's text worth keeping for it.
  virtual bool Logging() const = 0;
  // The loop the control runs on now (none before its page shows it): waits for programs
  // and print jobs run off it while it goes on.
  virtual EventLoop* AttachedLoop() const = 0;
};

struct ReportRoadPorts {
  ReportFace& face;
  Host& host;
  // The drive map as this control writes it.
  const HostFiles& files;
  ServerTransport& transport;
  SettingsStore& settings;
  // Identity, install folder and the user's options.
  const Session& session;
  // The report import moves the Point borrower folder to the one it last used.
  PointEnvironment& point;
  // The LOS's folders and link programs.
  const LosLinkSettings& link;
  // Moved on as reports are found and handed on; its pending orders are answered by them.
  ScanCycle& scan;
  // The time of day the error line gives for the next try.
  const WallClock& clock;
  // The workstation's answer budget, which answers kept in the spool are read within too.
  AnswerGate* answers = nullptr;
  // The desktop's notices of reports handed on or not; none when null.
  DesktopNotifier* notices = nullptr;
};

}  // namespace tarnwick
