// "tarnwick doctor": what a support call would ask about this workstation, one line per
// check with what to do about it.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/host_fs.h"
#include "platform/http_client.h"
#include "platform/password_keyring.h"

namespace tarnwick::doctor {

// How a check came out: kNote is worth knowing but stops nothing (no Point on a workstation
// whose LOS is another); only kFail makes the command's exit status non-zero.
enum class Verdict { kOk, kNote, kFail };

struct Finding {
  Verdict verdict = Verdict::kOk;
  std::string topic;  // "Drive map", "Printer" …
  std::string text;   // what was found and, unless all is well, what to do
};

// The outside world the checks look at besides the drive map and the settings file.
struct DoctorProbes {
  HttpClient& http;
  // The printers CUPS knows (none when it cannot be asked); sets the default ("" when none).
  std::function<std::vector<std::string>(std::string& default_printer)> printers;
  // The host path of a program found on PATH, "" when it is not there.
  std::function<std::string(const std::string& name)> find_program;
  // Who holds a loopback port ("" when nobody listens on it).
  std::function<std::string(int port)> port_holder;
  // Whether the desktop keyring answers; not looked at when empty.
  std::function<KeyringAnswer()> keyring = {};
};

// What the agent would run with: the options of "run" after agent.conf and the command line.
struct DoctorInputs {
  std::string wine_prefix;        // as given; "" when the drives come from elsewhere
  std::string setup_error;        // the workstation options could not be applied: why
  std::string url;                // the provider's server, "" when the page names it
  int port = 0;                   // the agent's port
  HostFiles files{};              // the drive map the options name
  std::string print_folder = {};  // --print-to: printed pages kept as PDF files, not CUPS
  std::string ca_file = {};       // --ca-file: the provider's authorities, "" the system's
};

// Runs every check against the inputs' drive map and the settings file.
std::vector<Finding> RunChecks(const DoctorInputs& inputs, DoctorProbes& probes);

// Prints one line per finding; returns the exit status (1 when any check failed).
int Report(const std::vector<Finding>& findings, std::ostream& out);

// The probes of this machine: libcurl with short time-outs, CUPS, PATH, /proc.
int RunDoctor(const DoctorInputs& inputs);

}  // namespace tarnwick::doctor
