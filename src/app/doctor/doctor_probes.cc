// The doctor on this machine: libcurl with short time-outs, CUPS's destinations, PATH and the
// kernel's socket table.
#include <cups/cups.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/doctor/doctor.h"
#include "app/web/port_holder.h"

namespace tarnwick::doctor {
namespace {

// Returns the first PATH directory, in PATH order, that holds an executable file called name, or
// "" when none does. An unset PATH falls back to "/usr/bin:/bin".
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    // Empty entries, as from "a::b" or a trailing colon, are skipped rather than read as the
    // current directory.
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// Lists the CUPS destinations and skips named instances, so each queue is listed once.
// default_printer is written only when a destination is marked default; otherwise the caller's
// value stays as it was.
std::vector<std::string> CupsPrinters(std::string& default_printer) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance != nullptr) continue;
    names.emplace_back(dests[i].name);
    if (dests[i].is_default) default_printer = dests[i].name;
  }
  // The names were copied into strings above, so the destination array can be freed before the
  // return.
  cupsFreeDests(count, dests);
  return names;
}

}  // namespace

// The HTTP client must outlive probes, which holds a reference to it. The exit code is the one
// Report returns.
int RunDoctor(const DoctorInputs& inputs) {
  HttpClientOptions http_options;
  http_options.connect_timeout = std::chrono::seconds(10);
  http_options.total_timeout = std::chrono::seconds(20);
  http_options.ca_file = inputs.ca_file;
  const auto http = MakeCurlHttpClient(http_options);
  DoctorProbes probes{*http, &CupsPrinters, &FindOnPath, &web::PortHolder,
                      [] { return MakeDesktopKeyring()->Probe({}); }};
  return Report(RunChecks(inputs, probes), std::cout);
}

}  // namespace tarnwick::doctor
