// The scan cycle: each tick of ScanTimer looks for an order the LOS exported and, while no
// order is on screen, polls the mailbox every fifth tick.
#include <string>
#include <vector>

#include "control/main_form.h"
#include "los/point_export.h"
#include "los/x12_order.h"
#include "platform/host_fs.h"
#include "support/control_error.h"

namespace tarnwick {

namespace {

constexpr const char* kScanningText = "Scanning for Exports and Mailbox Reports ";
constexpr const char* kFoundText = "Found Export File";

}  // namespace

void MainForm::ReportError(const std::exception& error, const std::string& step,
                           const std::string& procedure) {
  services_.host.MsgBox(FormatErrorReport(AsControlError(error), step, procedure), kVbCritical,
                        kErrorReportTitle);
}

bool MainForm::ClaimOrderFile(SettledFileWatch& watch, const std::string& folder,
                              const std::string& name) {
  const std::string path = folder + name;
  OrderState& order = state_.Order;
  // A claim kept from an order taken up before (its file stayed for another try) goes first.
  order.Claim.Release();
  std::optional<std::filesystem::path> host = files_.ToHost(path);
  if (!host) return true;  // reading it tells what is wrong
  // Another control of the workstation has taken the order up (it is that control's), or
  // it went meanwhile: the next tick looks again. A file that cannot be opened is read
  // anyway, which says what is wrong.
  bool busy = false;
  std::optional<FileClaim> claim = FileClaim::Try(*host, &busy);
  if (!claim) return !busy;
  // The file claimed must be the one the watch saw settle: another control may have sent that
  // one meanwhile and Point written the next, which a later tick looks at.
  if (!watch.StillTaken(folder, name)) return false;
  order.Claim = std::move(*claim);
  return true;
}

void MainForm::ScanTimer_Timer() {
  // Only the exact text runs the Point tick; every other LOS exchanges X12 files.
  if (state_.session.Settings.LOS != kPoint36) {
    X12Tick();
    return;
  }
  PointTick();
}

void MainForm::PointTick() {
  Session& session = state_.session;
  std::string step;
  try {
    if (!state_.Scan.Ready() || !session.LoggedIn) return;
    const long ticks = state_.Scan.CountTick();
    step = "Scanning";
    face_.ShowStatus(kScanningText + std::string(static_cast<size_t>(ticks), '.'));

    const std::string& folder = state_.Los.link.ExportFolder;
    FileState export_file = export_watch_.Look(folder, kPointExportFileName, services_.clock.Now());
    if (export_file == FileState::kReady &&
        ClaimOrderFile(export_watch_, folder, std::string(kPointExportFileName))) {
      step = kFoundText;
      face_.ShowStatus(kFoundText);
      state_.Scan.On(ScanEvent::kOrderFound);
      PrepareOrderPanel(false);
      step = "LoadExportFile";
      LoadPointExport();
    }

    if (state_.Scan.MailboxDue()) {
      step = "CheckMailbox";
      CheckMailbox();
    }
  } catch (const std::exception& error) {
    ReportError(error, step, "ScanTimer");
    // A tick that failed after taking up an order, with no order panel to finish it, offers
    // to scan again (the export file is still there).
    if (!state_.Scan.Ready() && !face_.order.btnSubmit.Visible()) {
      face_.btnContinue.SetVisible(true);
      state_.Scan.On(ScanEvent::kTickFailed);
    }
  }
}

void MainForm::X12Tick() {
  Session& session = state_.session;
  std::string step;
  try {
    if (!state_.Scan.Ready() || !session.LoggedIn || !state_.Los.LosReady) return;
    state_.Scan.CountTick();
    step = "Scanning";
    if (prelink_) {
      prelink_(*this);
      // The page stays live while the program runs: the person may have left scanning.
      if (!state_.Scan.Ready() || !session.LoggedIn) return;
    }
    face_.ShowStatus(kScanningText + std::string(static_cast<size_t>(state_.Scan.Ticks()), '.'));

    std::string folder = state_.Los.link.ExportFolder;
    if (!folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
    ReclaimAbandonedOrders(folder);
    const std::vector<std::string> orders = files_.List(folder + std::string(kX12OrderPattern));
    // An order file still being written is read on a later tick.
    if (!orders.empty() &&
        x12_watch_.Look(folder, orders.front(), services_.clock.Now()) == FileState::kReady &&
        ClaimOrderFile(x12_watch_, folder, orders.front())) {
      step = kFoundText;
      face_.ShowStatus(kFoundText);
      state_.Scan.On(ScanEvent::kOrderFound);
      PrepareOrderPanel(true);
      step = "LoadExportFile";
      LoadX12Order(folder + orders.front());
    }
    if (state_.Scan.MailboxDue()) {
      step = "CheckMailbox";
      CheckMailbox();
    }
  } catch (const std::exception& error) {
    ReportError(error, step, "ScanTimer");
    // An X12 failure stops scanning until the person continues.
    face_.btnContinue.SetVisible(true);
    state_.Scan.On(ScanEvent::kTickFailed);
  }
}

}  // namespace tarnwick
