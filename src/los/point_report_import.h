// A finished report for a Point user goes to Point: ImportPointReport writes the report
// record beside the right borrower file (asking the person when the record's path is
// missing or not valid here) and starts Point's import.exe with the update or create
// template. Also the borrower-file dialogs and every text the import shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/process_start.h"
#include "support/step_trail.h"
#include "ui/host.h"

namespace tarnwick {

// The import templates.
inline constexpr const char* kUpdateTemplate = "KAVRO.IMP";
inline constexpr const char* kCreateTemplate = "KAVRONEW.IMP";

// Texts of the import.
inline constexpr const char* kCannotImportTitle = "Cannot Import Liablities";
inline constexpr const char* kImportSavedTitle = "Liablities Import File Saved";
inline constexpr const char* kNoFileSelectedTitle = "No File Selected";
inline constexpr const char* kNoFileSelectedText =
    "You did not select a a valid Point Borrower file.  Do you wish to create a new BRW file?";
inline constexpr const char* kImportNotStartedTitle = "File not Found";
inline constexpr const char* kImportNotStartedText =
    "Could not start Import.exe.  The liabilities will need to be manually imported";
inline constexpr const char* kBorrowerFileFilter =
    "Point Borrower Files (*.brw)|*.brw|Point Prospect Files (*.prs)|*.PRS";
inline constexpr const char* kNewBorrowerFileFilter = "Point Borrower Files (*.brw)|*.brw";

// The question when the record's borrower file is not on this workstation.
std::string InvalidBorrowerFileText(const std::string& borrower_name);
// The notice when that question was answered No.
std::string ImportFileSavedText(const std::string& import_file);
// The notice when the person chose to import by hand.
std::string ManualImportText(const std::string& borrower_name, const std::string& import_file);
// The notice when the name chosen for a new borrower file is taken.
std::string FileNameTakenText(const std::string& file_name);

// Where a report record (TAB-separated) keeps what the import reads.
struct PointReportFields {
  size_t borrower_file;
  size_t suggested_name;  // read as "" when the record is too short for it
  size_t borrower_name;
};
PointReportFields PointReportFieldsFor(bool point_is_43);

// The open dialog for an existing borrower (or prospect) file, starting in `initial_dir`:
// the chosen Windows path, "" when cancelled.
std::string OpenBorrowerFile(Host& host, const std::string& initial_dir);
// The save dialog for a new borrower file, preset to `proposed_name`: upper-cases the
// choice, and while a file of that name exists says so and asks again. The result is the
// short form of the chosen folder and the upper-cased name; a cancelled dialog leaves the
// name it showed (the proposed one, or "" after a refusal). A page gone meanwhile raises
// ControlClosing: no name was chosen.
std::string SaveBorrowerFileAs(Host& host, const HostFiles& files, const std::string& proposed_name,
                               const std::string& initial_dir);

// What the import reads and changes of the control's state.
struct PointImportState {
  bool PointIs43 = false;
  std::string PointImportExe;      // Point's import.exe, a Windows path
  std::string ExportFolder;        // ends in "\"; holds the templates
  std::string DefaultPointBRWDir;  // the setting; "" when not set
  std::string& PointBorrowerDir;   // replaced by the setting's folder and by its short form
  std::vector<std::string>& PendingOrders;
};

// Where the import reaches the person, the status line and the programs.
struct PointImportPorts {
  Host& host;
  const HostFiles& files;
  ProgramStarter& programs;
  std::function<void(const std::string&)> set_status;  // lblStatus
  StepTrail& steps;  // the steps reached, for the caller's error report
  // Called once the report's file is written, before import.exe starts (the spool marks the
  // report handed on here, so a crash never imports it twice).
  std::function<void()> saved = {};
  // Called before the import asks the person anything (PlanPointImport): the reports readied
  // before this one are handed on first.
  std::function<void()> before_asking = {};
};

// What became of one report.
struct PointImportResult {
  std::string import_file;    // the text file written (its short form)
  std::string template_name;  // kUpdateTemplate or kCreateTemplate
  bool run_import = false;
  std::string command_line;  // the import.exe command line; "" when none was started
  bool import_started = false;
  int import_pid = 0;  // the import's process, once started
};

// A report readied for Point (PlanPointImport): the import file to write and its bytes, and
// what starting the import needs once the file is on the disk.
struct PointImportPlan {
  PointImportResult result;   // import_file (to write), template_name, run_import
  std::string text;           // the import file's bytes
  std::string template_path;  // the template's short form
  std::string new_file;       // the borrower file a create template makes
  std::string borrower_dir;   // the borrower folder's short form, where it makes it
};

// ImportPointReport up to writing the import file: the borrower file chosen (the person
// asked when the record's path is missing or not valid here), the file and its text decided,
// the short paths taken. Nothing is written but a temporary name for a manual import.
// Failures as ImportPointReport.
PointImportPlan PlanPointImport(const std::string& data, const PointImportState& state,
                                const PointImportPorts& ports);
// ImportPointReport once the plan's file is on the disk: import.exe started when the plan
// says so (a failed start shown here).
PointImportResult StartPointImport(PointImportPlan plan, const PointImportState& state,
                                   const PointImportPorts& ports);

// Hands one report record to Point. Dialog answers come through the Host; failures to
// write the file or a record too short for the Point version raise ControlError for the
// caller's error report; a failed import.exe start is shown here ("File not Found"). A
// dialog or box ended by the page going (Host::Closed) raises ControlClosing before anything
// is written.
PointImportResult ImportPointReport(const std::string& data, const PointImportState& state,
                                    const PointImportPorts& ports);

}  // namespace tarnwick
