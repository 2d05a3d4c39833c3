// Starting the prelink and postlink programs and waiting for them.
#include "los/link_programs.h"

#include <fmt/format.h>

#include "platform/host_fs.h"

namespace tarnwick {

namespace {

// Windows' "File not found", the error a program that cannot be started gives.
constexpr long kErrFileNotFound = 53;

// Runs one program; says why when it could not start or did not end. `kind` is "Prelink" or
// "Postlink".
LinkProgramRun RunLinkProgram(const LinkProgramPorts& ports, std::string_view kind,
                              const std::string& command, std::string_view install_dir,
                              ProgramRun& run) {
  // The two are joined with nothing between: install_dir "C:\App\" and command "pre.exe" give
  // "C:\App\pre.exe".
  const std::string command_line = std::string(install_dir) + command;
  // `run` is the caller's out-parameter, so RunPrelink can read its outcome and pid afterwards.
  run = ports.start_and_wait(command_line);
  LinkProgramRun result;
  result.command_line = command_line;
  result.started = run.Started();
  switch (run.outcome) {
    case ProgramRun::Outcome::kCannotStart:
      // The message names the command as configured rather than the full line, and always gives
      // error 53.
      result.failure = fmt::format("Error Starting {}: Path='{}'\nError {}: {}", kind, command,
                                   kErrFileNotFound, run.error);
      return result;
    case ProgramRun::Outcome::kTimedOut: {
      // A limit of 120000 ms gives "2 minutes" and 30000 ms gives "30 seconds". 90000 ms truncates
      // to "1 minutes".
      const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(ports.limit).count();
      const std::string bound = minutes >= 1
                                    ? fmt::format("{} minutes", minutes)
                                    : fmt::format("{} seconds", ports.limit.count() / 1000.0);
      result.failure = fmt::format(
          "The {} program '{}' has not ended after {}. Tarnwick goes on without "
          "waiting for it; check that the program is not waiting for an answer, "
          "end it if it hangs, and see the LOS's own settings for it.",
          kind, command_line, bound);
      return result;
    }
    case ProgramRun::Outcome::kExited:
      // Only a normal exit sets ran and exit_code; otherwise exit_code stays -1.
      result.ran = true;
      result.exit_code = run.exit_code;
      return result;
    // Any other outcome returns with no failure.
    default:
      return result;
  }
}

}  // namespace

// ScanPath "C:\Orders" with no ScanFile gives "C:\Orders\*". With "C:\Orders\" and "a.833" it
// gives "C:\Orders\a.833", and an empty ScanPath gives the file alone.
std::string PrelinkTrigger(const LosLinkSettings& link) {
  const std::string file = link.ScanFile.empty() ? "*" : link.ScanFile;
  if (link.ScanPath.empty()) return file;
  if (link.ScanPath.ends_with('\\') || link.ScanPath.ends_with('/')) {
    return link.ScanPath + file;
  }
  return link.ScanPath + "\\" + file;
}

LinkProgramRun RunPrelink(const LinkProgramPorts& ports, const LosLinkSettings& link,
                          std::string_view install_dir, PrelinkLeftRunning& left_running) {
  if (link.PrelinkCommand.empty()) return {};
  // While `running` reports the earlier pid alive, no new prelink starts. With no `running`
  // callback, the pid is forgotten.
  if (left_running.pid != 0) {
    if (ports.running && ports.running(left_running.pid)) return {};
    left_running.pid = 0;
  }
  // The prelink runs only when at least one file matches the trigger.
  if (ports.files.List(PrelinkTrigger(link)).empty()) return {};
  ports.describe(kRunningPrelinkText);
  ProgramRun run;
  LinkProgramRun result = RunLinkProgram(ports, "Prelink", link.PrelinkCommand, install_dir, run);
  if (run.outcome == ProgramRun::Outcome::kTimedOut) left_running.pid = run.pid;
  // A program that could not start leaves "Running Prelink..." on show beside its error box.
  if (run.Started()) ports.describe("");
  return result;
}

LinkProgramRun RunPostlink(const LinkProgramPorts& ports, const LosLinkSettings& link,
                           std::string_view install_dir) {
  if (link.PostlinkCommand.empty()) return {};
  ProgramRun run;
  // The postlink has no trigger and no left-running check; it runs whenever a command is
  // configured.
  return RunLinkProgram(ports, "Postlink", link.PostlinkCommand, install_dir, run);
}

}  // namespace tarnwick
