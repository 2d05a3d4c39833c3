// ImportPointReport: choosing the borrower file, writing the report record, starting
// import.exe.
#include "los/point_report_import.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "los/point_file_form.h"
#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "support/control_closing.h"
#include "support/control_error.h"
#include "support/safe_file_name.h"
#include "support/windows_1252.h"

namespace tarnwick {
namespace {

// Upper-cases each byte on its own. It is used to compare borrower-file paths regardless of case
// and to normalise chosen file names.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Blanks (not tabs) trimmed from both ends.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The record's fields, as views into it: a report of many megabytes is not copied.
std::vector<std::string_view> SplitFields(std::string_view data) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = data.find('\t', start);
    // For the last field end is npos, which passed as the count takes the rest of data.
    fields.emplace_back(data.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// The inverse of SplitFields: joining the fields unchanged gives the record back.
std::string JoinFields(const std::vector<std::string_view>& fields) {
  std::string joined;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) joined += '\t';
    joined += fields[i];
  }
  return joined;
}

// The record as import.exe reads it: Windows-1252, ending its line.
std::string ImportFileText(std::string_view record) {
  // import.exe receives the record converted from UTF-8 to Windows-1252, followed by CRLF.
  std::string text = Utf8ToWindows1252(record);
  text += "\r\n";
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text would match forever, so the text comes back unchanged. Resuming the
  // search after the inserted text keeps a replacement that contains the search text from looping.
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The plain short-path conversion: an existing path is its own short form; a missing path,
// or one longer than the 255-character buffer holds, gives "".
std::string ShortPathPlain(const HostFiles& files, const std::string& path) {
  // The 254 limit leaves room for the terminator in a 255-character buffer. A path with no host
  // form also gives "".
  if (path.empty() || path.size() > 254) return "";
  std::optional<std::filesystem::path> host = files.ToHost(path);
  std::error_code ec;
  return host && std::filesystem::exists(*host, ec) ? path : "";
}

// A box or dialog that the page's going ended chose nothing: the report goes no further
// (nothing written, not marked done, import.exe not started) and stays for the next control.
void StopIfClosed(const Host& host) {
  // Called after each box or dialog, so a closed page stops the import before anything further
  // happens.
  if (host.Closed()) throw ControlClosing();
}

// A path as the command line carries it: quoted when it holds a blank, nothing when empty.
std::string Argument(const std::string& text) {
  // An empty path stays empty, which leaves two blanks side by side in the command line.
  return text.empty() ? text : QuoteCommandArgument(text);
}

}  // namespace

std::string InvalidBorrowerFileText(const std::string& borrower_name) {
  return "The liabilities for " + borrower_name + " cannot be automatically imported into Point " +
         "because the borrower file path contained in the file is not valid on this "
         "workstation.  This file may have been exported from another workstation. " +
         " Would you like to search for the Point Borrower file?";
}

std::string ImportFileSavedText(const std::string& import_file) {
  return "The import file has been saved as " + import_file + " and can be manually imported.";
}

std::string ManualImportText(const std::string& borrower_name, const std::string& import_file) {
  return "The liabilities for " + borrower_name + " has been saved as " + import_file +
         " and can be manually imported.";
}

std::string FileNameTakenText(const std::string& file_name) {
  return "The filename " + file_name +
         " is not valid, or it may already exist.  Please choose another file name.";
}

// The record positions of the borrower file, the borrower name and the suggested file name, for
// each Point interface.
PointReportFields PointReportFieldsFor(bool point_is_43) {
  if (point_is_43) return {0, 78, 80};
  return {1, 331, 0};
}

std::string OpenBorrowerFile(Host& host, const std::string& initial_dir) {
  FileDialogOptions options;
  options.filter = kBorrowerFileFilter;
  options.default_ext = "brw";
  options.initial_dir = initial_dir;
  return host.OpenFileDialog(options);
}

std::string SaveBorrowerFileAs(Host& host, const HostFiles& files, const std::string& proposed_name,
                               const std::string& initial_dir) {
  FileDialogOptions options;
  options.filter = kNewBorrowerFileFilter;
  options.default_ext = "brw";
  options.initial_dir = initial_dir;
  options.file_name = proposed_name;
  options.flags = kOfnHideReadOnly | kOfnNoChangeDir | kOfnPathMustExist | kOfnNoLongNames;
  std::string chosen;
  // The dialog is repeated while the chosen name already exists. Each time, FileNameTakenText is
  // shown and the dialog reopens with no name.
  for (;;) {
    std::string answer = host.SaveFileDialog(options);
    StopIfClosed(host);
    // A cancelled dialog leaves the name it was showing.
    chosen = Upper(answer.empty() ? options.file_name : answer);
    if (chosen.empty() || !FileExists(files, chosen)) break;
    host.MsgBox(FileNameTakenText(chosen), kVbOkOnly, "");
    StopIfClosed(host);
    options.file_name.clear();
  }
  return ShortPathOf(files, DirectoryOf(chosen)) + FileNameOf(chosen);
}

PointImportPlan PlanPointImport(const std::string& data, const PointImportState& state,
                                const PointImportPorts& ports) {
  Host& host = ports.host;
  const HostFiles& files = ports.files;
  PointImportPlan plan;
  PointImportResult& result = plan.result;
  // An optional hook run just before the person is asked anything. It runs only in the
  // invalid-path and empty-path branches.
  const auto before_asking = [&ports] {
    if (ports.before_asking) ports.before_asking();
  };
  // The record as written: the report's own, unless the person chose its borrower file.
  std::optional<std::string> chosen_record;
  // The borrower file chosen or named for the record's empty path (the fields view it).
  std::string chosen_file;
  // A page that is already closed stops the import before any step is marked or any state is
  // touched.
  StopIfClosed(host);

  StepTrail::Scope step(ports.steps);
  step.Mark("ProcessReport");
  // Importing starts as planned. The invalid-path branch and the manual-import choice turn it off,
  // and a found file turns it back on.
  result.run_import = true;
  std::vector<std::string_view> fields = SplitFields(data);
  const PointReportFields at = PointReportFieldsFor(state.PointIs43);
  // Both required positions must exist. The suggested name is optional and reads as empty when it
  // lies past the end of the record.
  if (fields.size() <= at.borrower_file || fields.size() <= at.borrower_name) {
    throw ControlError(kErrSubscriptOutOfRange,
                       "Subscript out of range: the report record has " +
                           std::to_string(fields.size()) +
                           " fields, too few for this Point version; the report was not "
                           "imported: ask the provider to send it again",
                       "ImportPointReport");
  }
  const std::string borrower_file(fields[at.borrower_file]);
  const std::string borrower_name(fields[at.borrower_name]);
  const std::string suggested_name(fields.size() > at.suggested_name ? fields[at.suggested_name]
                                                                     : std::string_view());
  result.template_name = kUpdateTemplate;

  // The order this report answers is no longer pending.
  std::erase_if(state.PendingOrders,
                [&](const std::string& entry) { return Upper(entry) == Upper(borrower_file); });

  step.Mark("Postlinking");
  ports.set_status("Postlinking " + borrower_name + " File");
  host.Wait(300);

  step.Mark("ValidateBRW");
  // The default borrower folder replaces the current one only when it is set and EnsureDirectory
  // succeeds.
  if (!state.DefaultPointBRWDir.empty() &&
      EnsureDirectory(files, state.DefaultPointBRWDir, false)) {
    state.PointBorrowerDir = state.DefaultPointBRWDir;
  }
  const std::string borrower_dir = state.PointBorrowerDir;
  // Names made from the record never lead out of the export folder.
  const std::string safe_name = SafeFileName(borrower_name);

  // There are three cases: a path that exists here, a path that does not exist here, and no path
  // at all.
  if (!borrower_file.empty() && FileExists(files, borrower_file)) {
    step.Mark("ValidBRW");
    // The import file goes in the borrower file's own folder, named after it with ".txt".
    result.import_file = DirectoryOf(borrower_file) + BaseNameOf(borrower_file) + ".txt";
  } else if (!borrower_file.empty()) {
    step.Mark("InvalidBRW");
    result.run_import = false;
    // The import file is named after the unreachable file's base name, made safe, and placed in
    // the export folder.
    result.import_file = state.ExportFolder + SafeFileName(BaseNameOf(borrower_file)) + ".txt";
    before_asking();
    const MsgBoxResult search =
        host.MsgBox(InvalidBorrowerFileText(borrower_name),
                    kVbYesNo | kVbInformation | kVbDefaultButton2, kCannotImportTitle);
    StopIfClosed(host);
    // No is the default button. Only Yes opens the search dialog.
    if (search == kVbYes) {
      step.Mark("FindBRW");
      const std::string found = Upper(Trim(OpenBorrowerFile(host, borrower_dir)));
      StopIfClosed(host);
      if (!found.empty()) {
        // Every occurrence of the old path in the whole record becomes the found path. A cancelled
        // search leaves the record as it was and run_import false.
        chosen_record = ReplaceAll(data, borrower_file, found);
        result.run_import = true;
      }
    } else {
      // After No, the person is told where the import file is saved, and no import runs.
      host.MsgBox(ImportFileSavedText(result.import_file), kVbInformation, kImportSavedTitle);
      StopIfClosed(host);
    }
  } else {
    step.Mark("MissingBRW");
    before_asking();
    frmPointFile dialog(host.Loop());
    dialog.SetBorrowerName(borrower_name);
    dialog.ShowPanel(frmPointFile::Panel::kBorrowerFile);
    host.ShowModal(dialog);
    StopIfClosed(host);
    // When no option was chosen, the choice counts as 0, which creates a new borrower file.
    int choice = dialog.Choice().empty() ? 0 : std::stoi(dialog.Choice());
    // The loop repeats only after a cancelled search: Yes there switches to creating a file, and
    // No switches to manual import.
    for (bool chosen = false; !chosen;) {
      if (choice == 1) {
        step.Mark("FindBRW");
        const std::string found = Upper(Trim(OpenBorrowerFile(host, borrower_dir)));
        StopIfClosed(host);
        if (found.empty()) {
          const MsgBoxResult create =
              host.MsgBox(kNoFileSelectedText, kVbYesNo | kVbQuestion, kNoFileSelectedTitle);
          StopIfClosed(host);
          choice = create == kVbYes ? 0 : 2;
          continue;
        }
        chosen_file = found;
        // The found path goes into its field and the record is rejoined. plan.new_file later reads
        // this same field.
        fields[at.borrower_file] = chosen_file;
        chosen_record = JoinFields(fields);
        result.run_import = true;
        result.import_file = state.ExportFolder + safe_name + ".txt";
      } else if (choice == 0) {
        step.Mark("CreateBRW");
        // Only this branch uses the create template; every other path keeps the update template.
        result.template_name = kCreateTemplate;
        std::string name = Trim(suggested_name);
        if (name.empty()) name = Trim(borrower_name);
        // The suggested name is used, else the borrower name; it is made safe and cut to at most 8
        // characters before ".BRW".
        name = SafeFileName(name).substr(0, 8) + ".BRW";
        // The record keeps its empty path: the new file is named on the command line.
        chosen_file = SaveBorrowerFileAs(host, ports.files, name, borrower_dir);
        // The field takes the saved name for plan.new_file, but chosen_record stays unset, so the
        // written record keeps its empty path.
        fields[at.borrower_file] = chosen_file;
        result.import_file = state.ExportFolder + safe_name + ".txt";
        result.run_import = true;
      } else {
        step.Mark("ManualImport");
        if (!borrower_name.empty()) {
          // Dashes are removed before the name is cut to 8 characters. A record with no borrower
          // name gets a temporary file name with the prefix "UNK" instead.
          result.import_file =
              state.ExportFolder + ReplaceAll(safe_name, "-", "").substr(0, 8) + ".txt";
        } else {
          result.import_file = files.MakeTempFileName(state.ExportFolder, "UNK");
        }
        host.MsgBox(ManualImportText(borrower_name, result.import_file), kVbInformation,
                    kCannotImportTitle);
        StopIfClosed(host);
        result.run_import = false;
      }
      chosen = true;
    }
  }

  // The chosen record is written when one was made; otherwise the report's own data is.
  plan.text = ImportFileText(chosen_record ? *chosen_record : data);
  // This is the record's own path, the found path, or the saved name, depending on the branch
  // taken.
  plan.new_file = FileNameOf(fields[at.borrower_file]);
  step.Mark("GetBRWPath");
  // The state keeps the short form, which is "" when the folder is missing or its path is longer
  // than 254 characters.
  state.PointBorrowerDir = ShortPathPlain(files, state.PointBorrowerDir);
  plan.borrower_dir = state.PointBorrowerDir;
  step.Mark("GetIMPPath");
  // The template path is "" when the template is missing, and it is still passed on the command
  // line.
  plan.template_path = ShortPathPlain(files, state.ExportFolder + result.template_name);
  return plan;
}

PointImportResult StartPointImport(PointImportPlan plan, const PointImportState& state,
                                   const PointImportPorts& ports) {
  StepTrail::Scope step(ports.steps);
  PointImportResult result = std::move(plan.result);
  step.Mark("GetImportPath");
  // The import file has already been written when this runs, so it exists; only a path longer than
  // 254 characters turns to "".
  result.import_file = ShortPathPlain(ports.files, result.import_file);
  // With no import to run, the result still carries the import file's path.
  if (!result.run_import) return result;
  // The command is the executable, the import file and the template path. For an update it ends in
  // " /L /E"; for a new file it adds the borrower folder, then " /L /E", then the quoted "/F:"
  // name.
  std::string command = state.PointImportExe + " " + Argument(result.import_file) + " " +
                        Argument(plan.template_path);
  if (result.template_name == kUpdateTemplate) {
    step.Mark("RunImportEXEUpdate");
    command += " /L /E";
  } else {
    step.Mark("RunImportEXENew");
    command += " " + Argument(plan.borrower_dir) + " /L /E " + Argument("/F:" + plan.new_file);
  }
  result.command_line = command;
  const ProgramRun run = ports.programs.Start(command);
  result.import_started = run.Started();
  result.import_pid = run.pid;
  if (!result.import_started) {
    // A failed start shows a critical box, and the result comes back with import_started false.
    ports.host.MsgBox(kImportNotStartedText, kVbCritical, kImportNotStartedTitle);
  }
  return result;
}

PointImportResult ImportPointReport(const std::string& data, const PointImportState& state,
                                    const PointImportPorts& ports) {
  // Planning may throw, on a closed page or on a short record, before anything is written.
  PointImportPlan plan = PlanPointImport(data, state, ports);
  {
    StepTrail::Scope step(ports.steps);
    step.Mark("SaveImportFile");
    // The report is marked done in the spool once saved: it must survive a power cut from then.
    ports.files.WriteFileDurably(plan.result.import_file, plan.text);
  }
  // The text is released before import.exe starts, since a report can run to many megabytes.
  plan.text = std::string();
  // The saved hook runs only after the durable write succeeds and before import.exe is started.
  if (ports.saved) ports.saved();
  return StartPointImport(std::move(plan), state, ports);
}

}  // namespace tarnwick
