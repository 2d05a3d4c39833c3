// Sending an order: the request posted to the provider, its verdict shown, and the Point
// export file removed once the server answered; an X12 order's kept file once the server
// accepted it.
#include <optional>

#include "control/main_form.h"
#include "los/point_export.h"
#include "platform/host_fs.h"
#include "server/submit_answer.h"
#include "support/control_error.h"

namespace tarnwick {

void MainForm::SubmitRequest() {
  Session& session = state_.session;
  OrderPanel& panel = face_.order;
  if (!state_.Order.Request) return;  // no order is held
  const std::string request = state_.Order.Request->Xml();
  LogActivity(request);
  state_.Scan.On(ScanEvent::kOrderSending);
  // A transport failure raises here and leaves the request held for another try.
  std::optional<SubmitAnswer> sent;
  try {
    sent = PostOrder(transport_, session.identity.url, request, session.Settings.LOS == kPoint36);
  } catch (...) {
    state_.Scan.On(ScanEvent::kOrderNotSent);
    throw;
  }
  const SubmitAnswer& answer = *sent;
  state_.Order.Request.reset();
  panel.chkUseCreditCard.SetVisible(false);

  const SubmitVerdict& verdict = answer.verdict;
  // From here the server's answer decides what became of the order: a log line that cannot
  // be written is told as such once the answer has been acted on.
  std::optional<ControlError> log_failure;
  if (verdict.kind != SubmitVerdictKind::kInvalidAnswer) {
    try {
      LogActivity(answer.xml);
    } catch (const std::exception& error) {
      log_failure = AsControlError(error);
    }
  }
  if (verdict.kind == SubmitVerdictKind::kAccepted) {
    face_.ShowStatus(verdict.status_text);
    services_.host.Wait(300);
    state_.Scan.On(ScanEvent::kOrderAccepted);
  } else {
    state_.Scan.On(ScanEvent::kOrderRefused);
    // The page may be behind other windows while the person works in the LOS.
    services_.workstation.Notices().Notify(
        {verdict.AnswerCame() ? "A credit order was refused" : "A credit order was not confirmed",
         verdict.status_text, true});
    face_.lblStatus.SetForeColor(kColorRed);
    face_.lblStatus.SetFontSize(10);
    face_.ShowStatus(verdict.status_text);
    face_.btnContinue.SetVisible(true);
  }

  // An X12 order's file is set aside until the server has taken the order; a refused order
  // stays there, and the person is told where.
  // The order file is done with once the server answered, and an X12 one once it is set
  // aside; a Point export whose answer could not be read stays this control's for the next
  // try.
  const bool file_done = verdict.AnswerCame() || !state_.Order.HeldFile.empty();
  if (!state_.Order.HeldFile.empty()) {
    if (verdict.kind == SubmitVerdictKind::kAccepted) {
      files_.RemoveFile(state_.Order.HeldFile);
      state_.Order.HeldFile.clear();
    } else {
      const std::string kept = SetAsideHeldOrder();
      face_.lblError.SetCaption("The server did not confirm the order; its file is kept as " +
                                kept +
                                ". Correct the order in the LOS and export it again, or rename "
                                "the file to end in .833 to send it once more.");
      face_.lblError.SetVisible(true);
    }
  }

  if (verdict.AnswerCame() && session.Settings.LOS == kPoint36) {
    const std::string& folder = state_.Los.link.ExportFolder;
    // A file Point has written again since it was read holds the next order: it stays.
    if (export_watch_.StillTaken(folder, kPointExportFileName)) {
      files_.RemoveFile(folder + std::string(kPointExportFileName));
    }
  }
  if (file_done) state_.Order.Claim.Release();

  if (log_failure) {
    ReportError(ControlError(log_failure->Number(),
                             "The server answered the order (it is not to be sent again), but "
                             "its answer could not be written to the activity log: " +
                                 log_failure->Description() + ". Check that the folder " +
                                 session.InstallDir + "logs\\ can be written, or leave debug mode.",
                             log_failure->Source()),
                "LogAnswer", "SubmitRequest");
  }
}

}  // namespace tarnwick
