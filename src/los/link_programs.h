// The X12 LOS's companion programs: the prelink program that prepares the LOS's order file
// before the control looks for one, and the postlink program that takes the written report
// files into the LOS. Each is started and waited for until it ends, within a bound.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process_start.h"
#include "settings/los_settings.h"

namespace tarnwick {

// The title of the box that tells a program could not be started or did not end.
inline constexpr const char* kLinkErrorTitle = "An Error Has Occurred";
inline constexpr const char* kRunningPrelinkText = "Running Prelink...";

struct LinkProgramPorts {
  const HostFiles& files;
  // Starts a command line and waits until it ends, the bound passes or the control closes.
  std::function<ProgramRun(const std::string& command_line)> start_and_wait;
  // Shows a text in lblDescription.
  std::function<void(const std::string&)> describe;
  // The bound the wait had, for the message when it passes.
  std::chrono::milliseconds limit = kProgramWaitLimit;
  // Whether a program started before (by its pid) has not ended yet; none is when empty.
  std::function<bool(int pid)> running = {};
};

// ScanPath and ScanFile joined with one "\" between them; with no ScanFile, any file in
// ScanPath.
std::string PrelinkTrigger(const LosLinkSettings& link);

// A control's prelink program that did not end within the bound and was left running (its
// pid, 0 when none): it is still at work on the order file, so no other one starts meanwhile.
struct PrelinkLeftRunning {
  int pid = 0;
};

// What a run of a link program came to.
struct LinkProgramRun {
  // The program ran to its end.
  bool ran = false;
  // A program that could not start, or did not end within the bound, named for the
  // person: the control shows it in a critical box titled kLinkErrorTitle. Nothing else
  // stops.
  std::optional<std::string> failure;
  // The program started, and how it ended when it ran to its end (its exit status); the
  // command line it was started with.
  bool started = false;
  int exit_code = -1;
  std::string command_line;
};

// When a file matches the trigger, a prelink program is configured and none is left running
// from an earlier time-out: shows "Running Prelink...", runs install_dir & PrelinkCommand and
// waits for it, then clears the text (a program that cannot start leaves it). One that does
// not end within the bound is left running and told once.
LinkProgramRun RunPrelink(const LinkProgramPorts& ports, const LosLinkSettings& link,
                          std::string_view install_dir, PrelinkLeftRunning& left_running);

// Runs install_dir & PostlinkCommand when one is configured and waits for it, as above.
LinkProgramRun RunPostlink(const LinkProgramPorts& ports, const LosLinkSettings& link,
                           std::string_view install_dir);

}  // namespace tarnwick
