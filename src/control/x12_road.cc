// The X12 LOS's prelink and postlink programs and report files, installed into the scan
// cycle and the mailbox download.
#include "control/x12_road.h"

#include "control/mailbox_cycle.h"
#include "control/main_form.h"
#include "los/link_programs.h"
#include "los/x12_report.h"
#include "ui/event_loop.h"
#include "ui/off_loop.h"

namespace tarnwick {

X12Road::X12Road(ReportRoadPorts ports, ProgramStarter& programs, std::chrono::milliseconds limit)
    : ports_(ports), programs_(programs), limit_(limit) {}

void X12Road::Install(MailboxCycle& mailbox, MainForm& control) {
  // The lambdas keep a pointer to this road, so it must outlive the control and the mailbox cycle
  // that call them. Each X12 tick then runs RunPrelink before it looks for an order.
  control.OnPrelink([this](MainForm&) { RunPrelink(); });
  // The mailbox download gets two X12 steps: SaveX12Report for each report, and RunPostlink, whose
  // result goes back to the download.
  mailbox.SetX12Steps(X12MailboxSteps{[this](const MailboxImport& report, StepTrail& steps) {
                                        return SaveX12Report(report, steps);
                                      },
                                      [this](StepTrail&) { return RunPostlink(); }});
}

ProgramRun X12Road::StartAndWait(const std::string& command_line) {
  // The wait runs through RunOffLoop with a stop token, and ProgramStarter gets limit_ and that
  // token. This lets a closing control call the wait off.
  return RunOffLoop(ports_.face.AttachedLoop(), [&](std::stop_token stop) {
    return programs_.StartAndWait(command_line, limit_, stop);
  });
}

namespace {

LinkProgramPorts PortsOf(const ReportRoadPorts& ports, std::chrono::milliseconds limit,
                         const std::function<ProgramRun(const std::string&)>& wait) {
  // `running` stays empty here; only RunPrelink sets it.
  return LinkProgramPorts{
      ports.files, wait,
      [face = &ports.face](const std::string& text) { face->ShowProgramStep(text); }, limit};
}

// A program that could not start or did not end is named to the person; scanning goes on.
void ShowFailure(Host& host, const LinkProgramRun& run) {
  // Only a program that could not start or timed out has a failure; a non-zero exit code is not
  // shown.
  if (run.failure) host.MsgBox(*run.failure, kVbCritical, kLinkErrorTitle);
}

}  // namespace

void X12Road::RunPrelink() {
  // The prelink at the start of a tick and the postlink at the end of a download both clear the
  // report numbers. The next download therefore numbers from 0 again.
  numbers_ = {};
  LinkProgramPorts ports =
      PortsOf(ports_, limit_, [this](const std::string& line) { return StartAndWait(line); });
  // Without this, RunPrelink would drop a timed-out program's pid and start another program over
  // it.
  ports.running = [this](int pid) { return programs_.Running(pid); };
  // prelink_left_running_ lives across ticks and is passed by reference, so RunPrelink can record
  // or clear the pid.
  ShowFailure(ports_.host, tarnwick::RunPrelink(ports, ports_.link, ports_.session.InstallDir,
                                                prelink_left_running_));
}

LinkProgramRun X12Road::RunPostlink() {
  numbers_ = {};
  LinkProgramRun run = tarnwick::RunPostlink(
      PortsOf(ports_, limit_, [this](const std::string& line) { return StartAndWait(line); }),
      ports_.link, ports_.session.InstallDir);
  // The failure is shown here and also returned to the mailbox step.
  ShowFailure(ports_.host, run);
  return run;
}

std::string X12Road::SaveX12Report(const MailboxImport& report, StepTrail& steps) {
  // &numbers_ lets successive reports of one download take distinct report numbers.
  return tarnwick::SaveX12Report(
      ports_.files, report, ports_.link.ImportFolder,
      [this](const std::string& line) { ports_.face.Log(line); }, steps, &numbers_);
}

}  // namespace tarnwick
