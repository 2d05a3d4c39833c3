// The doctor's checks: drive map and Wine prefix, Point, the settings database, the
// provider's server, the printer, chromium and the agent's port.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/doctor/doctor.h"
#include "control/order_journal.h"
#include "los/point_environment.h"
#include "platform/drive_map.h"
#include "platform/file_primitives.h"
#include "platform/file_trust.h"
#include "platform/host_fs.h"
#include "platform/journal_file.h"
#include "platform/settings_backend.h"
#include "platform/shown_path.h"
#include "server/trusted_servers.h"
#include "settings/install_dir.h"
#include "settings/los_settings.h"
#include "settings/settings_store.h"
#include "settings/workstation_settings.h"

namespace tarnwick::doctor {
namespace fs = std::filesystem;

namespace {

// Each check builds its findings through these three helpers. Only a finding made by Fail counts
// against the exit status in Report.
Finding Ok(std::string topic, std::string text) {
  return {Verdict::kOk, std::move(topic), std::move(text)};
}
Finding Note(std::string topic, std::string text) {
  return {Verdict::kNote, std::move(topic), std::move(text)};
}
Finding Fail(std::string topic, std::string text) {
  return {Verdict::kFail, std::move(topic), std::move(text)};
}

// Appended to every drive-map failure, so each one ends with how to map the drives or name a Wine
// prefix instead.
constexpr const char* kDrivesHint =
    "map the drives with drives = C=/FOLDER in agent.conf (or --drives), or name Point's Wine "
    "prefix with wine-prefix = FOLDER";

// Each mapped drive must be a folder the agent may write in; the default drive C: is made at
// the agent's first use of it.
void CheckDrives(const DoctorInputs& inputs, DoctorProbes& probes, std::vector<Finding>& out) {
  // When the workstation options could not be applied, the drive map cannot be relied on, so that
  // reason is the only drive finding. RunChecks also skips the installation and LOS checks in this
  // case.
  if (!inputs.setup_error.empty()) {
    out.push_back(Fail("Drive map", inputs.setup_error));
    return;
  }
  const DriveMap& map = inputs.files.Drives();
  std::vector<std::string> drives;
  bool all_there = true;
  // The letters come from the map itself, so FolderOf is dereferenced without a check.
  for (char letter : map.Letters()) {
    const fs::path folder = *map.FolderOf(letter);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      std::optional<fs::path> fallback;
      // If the default C: folder cannot be worked out, the exception is dropped and fallback stays
      // empty. A missing C: folder then fails like any other drive.
      try {
        fallback = DriveMap::DefaultDriveC();
      } catch (const std::exception&) {
      }
      // Only drive C:, and only when it is mapped to the default folder, may be missing: it is
      // listed as fine because the agent makes it on first use.
      if (letter == 'C' && fallback && *fallback == folder) {
        drives.push_back(
            fmt::format("{}: {} (made when the agent first runs)", letter, folder.string()));
        continue;
      }
      out.push_back(Fail("Drive map", fmt::format("drive {}: is mapped to {}, which is not a "
                                                  "folder: create it, or {}",
                                                  letter, folder.string(), kDrivesHint)));
      all_there = false;
      continue;
    }
    // access checks write permission for the real user running the doctor; by this point the
    // folder is known to be a directory.
    if (::access(folder.c_str(), W_OK) != 0) {
      out.push_back(
          Fail("Drive map", fmt::format("drive {}: ({}) is not writable by you: give yourself "
                                        "write access to it, or {}",
                                        letter, folder.string(), kDrivesHint)));
      all_there = false;
      continue;
    }
    drives.push_back(fmt::format("{}: {}", letter, folder.string()));
  }
  // The summary line appears only when no drive failed. For example, with C: fine and D: missing,
  // the output is one Fail for D: and no Ok line. An empty map with no failures is itself a
  // failure.
  if (drives.empty() && all_there) {
    out.push_back(Fail("Drive map", fmt::format("no drive is mapped: {}", kDrivesHint)));
  } else if (all_there) {
    std::string text;
    // The drives are joined with ", ", for example "C: /home/u/c, D: /mnt/d".
    for (const auto& drive : drives) text += (text.empty() ? "" : ", ") + drive;
    out.push_back(Ok("Drive map", text));
  }

  // Having no prefix is Ok, not Note; only a named prefix with no wine on PATH fails.
  if (inputs.wine_prefix.empty()) {
    out.push_back(Ok("Wine prefix",
                     "none named; Point's programs run only if they are native (name Point's "
                     "Wine prefix with wine-prefix = FOLDER in agent.conf)"));
  } else if (probes.find_program("wine").empty()) {
    out.push_back(Fail("Wine prefix",
                       fmt::format("{} is named but wine is not on PATH: install Debian's wine "
                                   "package (apt install wine)",
                                   inputs.wine_prefix)));
  } else {
    out.push_back(Ok("Wine prefix",
                     fmt::format("{}; Point's programs run through wine", inputs.wine_prefix)));
  }
}

// Point is there when winpoint.ini names its program folder and its credit interface folder
// holds the templates; each missing piece is said by name.
void CheckPoint(const HostFiles& files, std::vector<Finding>& out) {
  // winpoint.ini is looked for in the drive map's Windows directory. When it is missing, the
  // result is only a Note, because the workstation may use another LOS.
  const std::string ini = std::string(hostfs::kWindowsDirectory) + "\\winpoint.ini";
  if (!FileExists(files, ini)) {
    out.push_back(Note("Point", fmt::format("not found ({} is missing); if Point is installed "
                                            "under Wine, name its prefix with wine-prefix = "
                                            "FOLDER in agent.conf",
                                            ini)));
    return;
  }
  // A non-empty Refused text from discovery is reported as it stands, and nothing further is
  // checked.
  const PointEnvironment point = DiscoverPointEnvironment(files);
  if (!point.Refused.empty()) {
    out.push_back(Fail("Point", point.Refused));
    return;
  }
  if (point.PointInstalled) {
    out.push_back(Ok("Point", fmt::format("found; orders are read from {}", point.PointCreditDir)));
    return;
  }
  // When the installation is not recognised, the code works out which piece is missing. An absent
  // Application entry gives "", so the code looks for "\WINPOINT.EXE", fails, and quotes the empty
  // folder name.
  const std::string application = GetIniValue(files, ini, "Directories", "Application", "");
  if (!FileExists(files, application + "\\WINPOINT.EXE")) {
    out.push_back(Fail("Point", fmt::format("{} names the program folder \"{}\", which holds no "
                                            "WINPOINT.EXE: repair the Point installation or its "
                                            "[Directories] Application entry",
                                            ini, application)));
    return;
  }
  // The program folder holds WINPOINT.EXE, so what is missing must be the credit interface
  // folder's templates.
  out.push_back(Fail("Point", fmt::format("{} is there but Point's credit interface folder {} is "
                                          "empty or missing: start the agent once so it lays "
                                          "out the templates, or reinstall Point's interface",
                                          ini, point.PointCreditDir)));
}

// The install folders this workstation's settings name (the default one, and each user's
// own), with what the agent reads and runs there: nothing of it may be another user's. Returns
// the folders.
std::vector<std::string> CheckInstallFolders(const HostFiles& files, std::vector<Finding>& out) {
  // The default install folder is always first, so it is checked even when there is no settings
  // file.
  std::vector<std::string> folders = {kDefaultInstallDir};
  // Any exception while reading the settings keeps only the folders gathered so far; CheckSettings
  // reports the database's own fault.
  try {
    const fs::path file = ResolveSettingsPath("");
    std::error_code ec;
    if (fs::exists(file, ec)) {
      SettingsStore store(OpenSettingsBackend(file));
      // Each user's own (keyed by user) and the workstation default's.
      std::vector<std::string> named = {store.GetSetting("UserDefaults", "InstallDir", "")};
      for (const SettingValue& value : store.GetAllSettings("InstallDir")) {
        named.push_back(value.value);
      }
      for (const std::string& folder : named) {
        // Empty values and folders already in the list are skipped, so each folder is checked
        // once, in the order first seen.
        if (folder.empty() || std::find(folders.begin(), folders.end(), folder) != folders.end()) {
          continue;
        }
        folders.push_back(folder);
      }
    }
  } catch (const std::exception&) {
    // The settings check says what is wrong with the database.
  }
  bool refused = false;
  // The folder is taken by value so that a separator can be appended; a value ending in "\" or "/"
  // is left as it is.
  for (std::string folder : folders) {
    if (!folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
    // A folder that is not a directory is skipped without a finding.
    if (!files.IsDirectory(folder)) continue;
    // LOS.ini is checked whether or not it exists, followed by every entry the folder lists.
    std::vector<std::string> inside = {LosIniPath(folder)};
    for (const std::string& name : files.List(folder + "*.*")) inside.push_back(folder + name);
    for (const std::string& file : inside) {
      // The first file another user controls produces one Fail for that folder. The break leaves
      // only the inner loop, so the remaining folders are still checked.
      if (auto why = OtherUserControlOf(files, file)) {
        out.push_back(
            Fail("Install folder", OtherUserControlMessage(file, "read or run anything of", *why)));
        refused = true;
        break;
      }
    }
  }
  // The Ok line names every gathered folder, and it appears only when no folder had a file another
  // user controls.
  if (!refused) {
    std::string text;
    for (const auto& folder : folders) text += (text.empty() ? "" : ", ") + folder;
    out.push_back(Ok("Install folder", text + ": nobody else can change what the agent reads "
                                              "and runs there"));
  }
  // The folders are returned even after a failure, because CheckLosFolders reads LOS.ini in each
  // of them.
  return folders;
}

// The folders the LOS's link settings (LOS.ini in an install folder) name: the scan folder
// must be there (the control stops at its login without it), the export and import folders
// are made by the agent if their drive is mapped, and the prelink program must be there.
void CheckLosFolders(const HostFiles& files, const std::vector<std::string>& install_folders,
                     std::vector<Finding>& out) {
  // The separator is added the same way as in CheckInstallFolders, so LosIniPath and the prelink
  // path are built from a folder ending in a separator.
  for (std::string folder : install_folders) {
    if (!folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
    const std::string ini = LosIniPath(folder);
    if (!FileExists(files, ini)) continue;
    // A LOS.ini that names no current LOS type gives no finding.
    const std::string type = GetIniValue(files, ini, kCurrentLosSection, kLosTypeKey, "");
    if (type.empty()) continue;
    const std::string section = LosSection(type, kSettingsSuffix);
    // Every finding for this LOS.ini starts with the file's host path and the section, for example
    // "/home/u/c/… [X12DEMO…]".
    const std::string where = fmt::format("{} [{}]", WithHostPath(files, ini), section);
    std::vector<std::string> problems;
    std::vector<std::string> fine;
    // The made flag separates the scan folder, which must already exist, from the two folders the
    // agent makes at login.
    const struct {
      const char* key;
      bool made;  // the agent makes the folder when it is missing
    } named_folders[] = {
        {"Scan Path", false}, {"PreLink Export Path", true}, {"PostLink Import Path", true}};
    for (const auto& each : named_folders) {
      const std::string path = GetIniValue(files, ini, section, each.key, "");
      if (path.empty()) continue;
      // The cases are tried in order. An existing folder is fine. An unmapped drive is a problem
      // even for a folder the agent would make. A missing scan folder is a problem. A missing
      // export or import folder is fine, with a note that it is made later.
      if (files.IsDirectory(path)) {
        fine.push_back(fmt::format("{} {}", each.key, WithHostPath(files, path)));
      } else if (!files.ToHost(path)) {
        problems.push_back(
            fmt::format("{} names {}, on a drive that is not mapped: map it "
                        "(drives = in agent.conf) or correct the entry",
                        each.key, path));
      } else if (!each.made) {
        problems.push_back(
            fmt::format("{} names {}, which is not there: the control stops at "
                        "its login until it is; create it or correct the entry",
                        each.key, WithHostPath(files, path)));
      } else {
        fine.push_back(
            fmt::format("{} {} (made at the first login)", each.key, WithHostPath(files, path)));
      }
    }
    const std::string prelink =
        GetIniValue(files, ini, LosSection(type, kPrelinkSuffix), kCommandKey, "");
    // An empty prelink command is not checked. The command is taken as relative to the install
    // folder, as LayOutX12Workspace writes it.
    if (!prelink.empty() && !FileExists(files, folder + prelink)) {
      problems.push_back(
          fmt::format("the prelink program {} is not there: reinstall the LOS's "
                      "link package",
                      WithHostPath(files, folder + prelink)));
    }
    // Each LOS.ini gives exactly one finding. Any problem turns it into a Fail listing only the
    // problems, joined with "; ", and the fine entries are dropped.
    if (problems.empty()) {
      std::string text;
      for (const auto& each : fine) text += (text.empty() ? "" : ", ") + each;
      out.push_back(
          Ok("LOS folders", fmt::format("{}: {}", where, text.empty() ? "no folder named" : text)));
    } else {
      std::string text;
      for (const auto& each : problems) text += (text.empty() ? "" : "; ") + each;
      out.push_back(Fail("LOS folders", fmt::format("{}: {}", where, text)));
    }
  }
}

// The settings database opens and answers a read; a database not made yet is no fault.
void CheckSettings(std::vector<Finding>& out) {
  try {
    const fs::path file = ResolveSettingsPath("");
    std::error_code ec;
    // Because the error_code overload is used, an error while checking existence counts as "not
    // made yet", not as a failure.
    if (!fs::exists(file, ec)) {
      out.push_back(Ok(
          "Settings",
          fmt::format("{} is not made yet; the agent makes it at its first save", file.string())));
      return;
    }
    SettingsStore store(OpenSettingsBackend(file));
    (void)store.ListSections();
    out.push_back(Ok("Settings", fmt::format("{} is readable", file.string())));
  } catch (const std::exception& error) {
    out.push_back(Fail("Settings",
                       fmt::format("{}: check the file's owner and mode (0600, yours), or move it "
                                   "away so the agent starts afresh",
                                   error.what())));
  }
}

// The order history beside the settings: readable and how much it holds, or why not. The agent
// goes on without it, so a file it cannot read is a note, not a failure.
void CheckHistory(std::vector<Finding>& out) {
  try {
    // The history file is looked for in the same folder as the settings database.
    const fs::path file = ResolveSettingsPath("").parent_path() / kJournalFileName;
    std::unique_ptr<JournalFile> journal = OpenJournalFile(file, false);
    // A null journal means there is no file yet; that is Ok, not a Note.
    if (!journal) {
      out.push_back(Ok("History", fmt::format("{} is not made yet; the agent makes it with the "
                                              "first order it takes up",
                                              file.string())));
      return;
    }
    // The count is of the orders FoldOrders builds from the rows, not of the rows, so several rows
    // for one order count once.
    const size_t orders = FoldOrders(journal->Rows(0)).size();
    out.push_back(Ok("History", fmt::format("{} holds {} order{}", file.string(), orders,
                                            orders == 1 ? "" : "s")));
  } catch (const std::exception& error) {
    // Any exception while opening or reading is only a Note, because the agent carries on without
    // the history.
    out.push_back(Note("History", fmt::format("{}. Orders and reports go on without it; the agent "
                                              "sets a damaged file aside and starts a new one",
                                              error.what())));
  }
}

// The settings the workstation's administrator rolled out, when there are any: read, or why
// not.
void CheckWorkstationSettings(std::vector<Finding>& out) {
  const auto settings = CurrentWorkstationSettings();
  // A problem reading the rolled-out file is a Fail. When no such file exists (File() is empty),
  // there is no finding at all.
  if (!settings->Problem().empty()) {
    out.push_back(Fail("Workstation settings",
                       fmt::format("{}; mend the file, or roll the settings out again with sudo "
                                   "tarnwick settings import --workstation FILE.reg",
                                   settings->Problem())));
    return;
  }
  if (settings->File().empty()) return;
  out.push_back(Ok("Workstation settings", fmt::format("{} is read under each user's settings",
                                                       settings->File().string())));
}

// Where remembered passwords are kept: the desktop keyring when one answers.
void CheckKeyring(DoctorProbes& probes, std::vector<Finding>& out) {
  // With no keyring probe supplied, no Passwords finding is made.
  if (!probes.keyring) return;
  const KeyringAnswer answer = probes.keyring();
  if (answer.reached) {
    out.push_back(Ok("Passwords", "remembered passwords are kept in the desktop keyring"));
    return;
  }
  // answer.problem is placed mid-sentence, after "because".
  out.push_back(Note("Passwords", fmt::format("remembered passwords are kept in the settings "
                                              "store, scrambled but not encrypted, because {}; "
                                              "run the agent in a desktop session with a keyring "
                                              "(gnome-keyring, KWallet) to keep them there",
                                              answer.problem)));
}

// The provider's server answers (TLS verified by the client), and is one this workstation
// trusts with remembered passwords.
void CheckProvider(const DoctorInputs& inputs, DoctorProbes& probes, std::vector<Finding>& out) {
  // With no URL, only a Note is made and the trust check is skipped.
  if (inputs.url.empty()) {
    out.push_back(Note("Provider",
                       "none named; the provider's page names its server. To check "
                       "one, add url = https://… to agent.conf (or --url)"));
    return;
  }
  try {
    // Any HTTP status counts as the server answering, so a 404 is still Ok. Any exception from
    // Send is a Fail and ends the check before trust is looked at.
    const HttpClientResponse answer = probes.http.Send(HttpClientRequest::Get(inputs.url));
    out.push_back(
        Ok("Provider", fmt::format("{} answers (HTTP status {})", inputs.url, answer.status)));
  } catch (const std::exception& error) {
    out.push_back(Fail("Provider", fmt::format("{} cannot be reached: {}; check the address, the "
                                               "network and any proxy",
                                               inputs.url, error.what())));
    return;
  }
  bool trusted = false;
  try {
    // If the settings cannot be opened, trusted stays false and the result is the Note, not a
    // failure.
    SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
    trusted = IsTrustedServer(store, inputs.url);
  } catch (const std::exception&) {
    // The settings check has said what is wrong with the database.
  }
  out.push_back(
      trusted ? Ok("Trust", fmt::format("{} is trusted with remembered passwords", inputs.url))
              : Note("Trust", fmt::format("{} is not trusted yet: the login dialog asks "
                                          "for the password until someone logs in to it "
                                          "by typing it, or add trust = {} to agent.conf",
                                          inputs.url, inputs.url)));
}

// Printed pages kept as PDF files: the folder must take them.
void CheckPrintFolder(const std::string& folder, std::vector<Finding>& out) {
  std::error_code ec;
  // ec from create_directories is read before it is reused by remove, so a folder that cannot be
  // made counts as not writable even if the probe stream opens.
  fs::create_directories(folder, ec);
  const std::filesystem::path probe = fs::path(folder) / ".tarnwick-doctor";
  std::ofstream file(probe);
  const bool writable = !ec && file.good();
  file.close();
  // The probe file is removed whether or not it was written; a failure to remove it is ignored.
  fs::remove(probe, ec);
  out.push_back(writable ? Ok("Printer", fmt::format("printed pages are kept as PDF files in {} "
                                                     "(print-to)",
                                                     folder))
                         : Fail("Printer", fmt::format("print-to names {}, which cannot be "
                                                       "written: name a folder you may write",
                                                       folder)));
}

// The printer the print window uses: the one chosen in its page setup, else CUPS's default;
// or, with print-to, none: the pages go to a folder.
void CheckPrinter(const DoctorInputs& inputs, DoctorProbes& probes, std::vector<Finding>& out) {
  // A print folder replaces the CUPS checks entirely.
  if (!inputs.print_folder.empty()) return CheckPrintFolder(inputs.print_folder, out);
  std::string chosen;
  // If the settings cannot be read, chosen stays empty and the check falls back to the CUPS
  // default.
  try {
    SettingsStore store(OpenSettingsBackend(ResolveSettingsPath("")));
    chosen = store.GetPageSetupPrinter();
  } catch (const std::exception&) {
  }
  std::string default_printer;
  const std::vector<std::string> printers = probes.printers(default_printer);
  // A page-setup printer must match a CUPS name exactly. If it does not, the result is a Fail even
  // when CUPS has a default printer.
  if (!chosen.empty()) {
    for (const auto& name : printers) {
      if (name == chosen) {
        out.push_back(
            Ok("Printer", fmt::format("{} (chosen in the print window's page setup)", chosen)));
        return;
      }
    }
    out.push_back(Fail("Printer", fmt::format("{}, chosen in the print window's page setup, is not "
                                              "known to CUPS: add it in the printer settings, or "
                                              "choose another in the page setup",
                                              chosen)));
    return;
  }
  // Without a chosen printer: a default is Ok; no printers is a Fail; otherwise the Fail suggests
  // the first one. For example, with two printers and no default, the message reads "no default
  // printer among 2 … lpoptions -d" followed by the first name.
  if (!default_printer.empty()) {
    out.push_back(Ok("Printer", fmt::format("{} (the default printer)", default_printer)));
  } else if (printers.empty()) {
    out.push_back(Fail("Printer",
                       "CUPS knows no printer: add one in the desktop's printer "
                       "settings (and check that the cups service runs), or keep printed "
                       "pages as PDF files with print-to = FOLDER in agent.conf"));
  } else {
    out.push_back(Fail("Printer", fmt::format("no default printer among {} known to CUPS: set "
                                              "one with lpoptions -d {}",
                                              printers.size(), printers.front())));
  }
}

void CheckChromium(DoctorProbes& probes, std::vector<Finding>& out) {
  // find_program returns "" when chromium is not on PATH; a missing chromium is a Fail.
  const std::string chromium = probes.find_program("chromium");
  out.push_back(
      chromium.empty()
          ? Fail("Chromium",
                 "chromium is not on PATH, so report pages in HTML cannot "
                 "be printed: install Debian's chromium package")
          : Ok("Chromium", fmt::format("{} renders report pages for printing", chromium)));
}

// A second agent cannot have the port; one already there is worth saying.
void CheckPort(const DoctorInputs& inputs, DoctorProbes& probes, std::vector<Finding>& out) {
  // Port 0 means no port was given, so no finding is made.
  if (inputs.port == 0) return;
  const std::string holder = probes.port_holder(inputs.port);
  // Someone holding the port is only a Note, since it may be the agent itself.
  out.push_back(holder.empty()
                    ? Ok("Port", fmt::format("127.0.0.1:{} is free for the agent", inputs.port))
                    : Note("Port", fmt::format("127.0.0.1:{} is held by {}: if that is not the "
                                               "agent already running, stop it or set port = N "
                                               "in agent.conf",
                                               inputs.port, holder)));
}

}  // namespace

// The findings come out in this order. CheckInstallFolders runs, and adds its finding, before
// CheckLosFolders, because its result is the LOS check's argument.
std::vector<Finding> RunChecks(const DoctorInputs& inputs, DoctorProbes& probes) {
  std::vector<Finding> findings;
  CheckDrives(inputs, probes, findings);
  if (inputs.setup_error.empty()) {
    CheckPoint(inputs.files, findings);
    CheckLosFolders(inputs.files, CheckInstallFolders(inputs.files, findings), findings);
  }
  CheckSettings(findings);
  CheckHistory(findings);
  CheckWorkstationSettings(findings);
  CheckKeyring(probes, findings);
  CheckProvider(inputs, probes, findings);
  CheckPrinter(inputs, probes, findings);
  CheckChromium(probes, findings);
  CheckPort(inputs, probes, findings);
  return findings;
}

// Each line starts with a mark padded to four characters, so the topics line up.
int Report(const std::vector<Finding>& findings, std::ostream& out) {
  int failed = 0;
  for (const Finding& finding : findings) {
    const char* mark = finding.verdict == Verdict::kOk     ? "ok  "
                       : finding.verdict == Verdict::kNote ? "note"
                                                           : "FAIL";
    out << mark << "  " << finding.topic << ": " << finding.text << "\n";
    if (finding.verdict == Verdict::kFail) ++failed;
  }
  // The summary line counts the failures, for example "2 checks failed: see FAIL above.";
  // std::endl flushes the stream.
  out << (failed == 0
              ? std::string("Nothing is missing.")
              : fmt::format("{} check{} failed: see FAIL above.", failed, failed == 1 ? "" : "s"))
      << std::endl;
  // The exit status is 1 when any check failed, however many; Notes never change it.
  return failed == 0 ? 0 : 1;
}

}  // namespace tarnwick::doctor
