// The X12 LOS's road through the control: the prelink program each X12 tick runs before it
// looks for an order, and the mailbox download's per-report and postlink steps (the report
// files of the LOS and its postlink program).
#pragma once

#include <chrono>
#include <string>

#include "control/report_road.h"
#include "los/link_programs.h"
#include "los/x12_report.h"
#include "platform/process_start.h"
#include "server/mailbox_answer.h"
#include "support/step_trail.h"

namespace tarnwick {

class MainForm;
class MailboxCycle;

class X12Road {
 public:
  // `limit` bounds each wait for a prelink or postlink program.
  X12Road(ReportRoadPorts ports, ProgramStarter& programs,
          std::chrono::milliseconds limit = kProgramWaitLimit);

  // Gives the control its prelink step and the mailbox download its X12 steps.
  void Install(MailboxCycle& mailbox, MainForm& control);

  void RunPrelink();
  // Runs the postlink program (a failure is shown to the person) and says how it went.
  LinkProgramRun RunPostlink();
  // Writes one report's files into the LOS's import folder; returns the report file's path.
  std::string SaveX12Report(const MailboxImport& report, StepTrail& steps);

 private:
  // Starts the command line and waits for it; the control's page stays live meanwhile (no
  // scan tick starts: ticks falling due during a tick are dropped), and the control closing
  // calls the wait off.
  ProgramRun StartAndWait(const std::string& command_line);

  ReportRoadPorts ports_;
  ProgramStarter& programs_;
  std::chrono::milliseconds limit_;
  // A prelink program that outlived its wait: no other one starts until it has ended.
  PrelinkLeftRunning prelink_left_running_;
  // The report numbers given in this tick's download; every tick starts again from 0, so
  // names the LOS freed since are used again.
  X12ReportNumbers numbers_;
};

}  // namespace tarnwick
