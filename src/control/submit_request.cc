// Sending an order: the request posted to the provider, its verdict shown, and the Point
// export file removed once the server answered; an X12 order's kept file once the server
// accepted it.
#include "control/main_form.h"
#include "los/point_export.h"
#include "platform/host_fs.h"
#include "server/submit_answer.h"

namespace tarnwick {

void MainForm::SubmitRequest() {
  Session& session = state_.session;
  OrderPanel& panel = face_.order;
  const std::string request = session.ExchangeDocument.Xml();
  LogActivity(request);
  // The transport raises before the document is touched: a failure leaves the request.
  transport_.PostXml(session.identity.url, kSubmitPath, request, session.ExchangeDocument);
  state_.Order.Export = {};
  panel.chkUseCreditCard.SetVisible(false);

  SubmitVerdict verdict =
      ReadSubmitAnswer(session.ExchangeDocument, session.Settings.LOS == kPoint36);
  if (verdict.kind != SubmitVerdictKind::kInvalidAnswer) {
    LogActivity(session.ExchangeDocument.Xml());
  }
  if (verdict.kind == SubmitVerdictKind::kAccepted) {
    face_.ShowStatus(verdict.status_text);
    services_.host.Wait(300);
    state_.ScanReady = true;
  } else {
    face_.lblStatus.SetForeColor(kColorRed);
    face_.lblStatus.SetFontSize(10);
    face_.ShowStatus(verdict.status_text);
    face_.btnContinue.SetVisible(true);
  }

  // An X12 order's file is set aside until the server has taken the order; a refused order
  // stays there, and the person is told where.
  std::string& kept = state_.Order.KeptFile;
  if (!kept.empty()) {
    if (verdict.kind == SubmitVerdictKind::kAccepted) {
      files_.RemoveFile(kept);
    } else {
      face_.lblError.SetCaption("The server did not confirm the order; its file is kept as " +
                                kept +
                                ". Correct the order in the LOS and export it again, or rename "
                                "the file to end in .833 to send it once more.");
      face_.lblError.SetVisible(true);
    }
    kept.clear();
  }

  if (verdict.AnswerCame() && session.Settings.LOS == kPoint36) {
    const std::string& folder = state_.Los.link.ExportFolder;
    // A file Point has written again since it was read holds the next order: it stays.
    if (export_watch_.StillTaken(folder, kPointExportFileName)) {
      files_.RemoveFile(folder + std::string(kPointExportFileName));
    }
  }
}

}  // namespace tarnwick
