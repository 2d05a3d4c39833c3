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

X12Road::X12Road(MainForm& form, ProgramStarter& programs, std::chrono::milliseconds limit)
    : form_(form), programs_(programs), limit_(limit) {}

void X12Road::Install(MailboxCycle& mailbox) {
  form_.OnPrelink([this](MainForm&) { RunPrelink(); });
  mailbox.SetX12Steps(X12MailboxSteps{
      [this](const MailboxImport& report, std::string& step) { SaveX12Report(report, step); },
      [this](std::string&) { RunPostlink(); }});
}

ProgramRun X12Road::StartAndWait(const std::string& command_line) {
  return RunOffLoop(form_.Loop(), [&](std::stop_token stop) {
    return programs_.StartAndWait(command_line, limit_, stop);
  });
}

namespace {

LinkProgramPorts PortsOf(MainForm& form, std::chrono::milliseconds limit,
                         const std::function<ProgramRun(const std::string&)>& wait) {
  return LinkProgramPorts{
      form.Services().host, form.Files(), wait,
      [&form](const std::string& text) { form.Face().order.lblDescription.SetCaption(text); },
      limit};
}

}  // namespace

void X12Road::RunPrelink() {
  const ControlState& state = form_.State();
  LinkProgramPorts ports =
      PortsOf(form_, limit_, [this](const std::string& line) { return StartAndWait(line); });
  ports.running = [this](int pid) { return programs_.Running(pid); };
  tarnwick::RunPrelink(ports, state.Los.link, state.session.InstallDir, prelink_left_running_);
}

void X12Road::RunPostlink() {
  const ControlState& state = form_.State();
  tarnwick::RunPostlink(
      PortsOf(form_, limit_, [this](const std::string& line) { return StartAndWait(line); }),
      state.Los.link, state.session.InstallDir);
}

void X12Road::SaveX12Report(const MailboxImport& report, std::string& step) {
  tarnwick::SaveX12Report(
      form_.Files(), report, form_.State().Los.link.ImportFolder,
      [this](const std::string& line) { form_.LogActivity(line); }, step);
}

}  // namespace tarnwick
