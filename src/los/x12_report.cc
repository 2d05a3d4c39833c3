// Writing an X12 report and its print image into the LOS's import folder.
#include "los/x12_report.h"

#include "platform/host_fs.h"
#include "support/windows_1252.h"

namespace tarnwick {

namespace {

// A report is saved as "n.200" and its print image as "n.864" with the same n; only print images
// whose type is "864" are written.
constexpr std::string_view kReportExtension = ".200";
constexpr std::string_view kPrintImageExtension = ".864";
constexpr std::string_view kPrintImageType = "864";

// The report file name with every ".200" turned into ".864".
std::string PrintImageFile(std::string_view report_file) {
  std::string out;
  // Every ".200" in the name is replaced, not just the final extension: "C:\in.200\7.200" becomes
  // "C:\in.864\7.864".
  for (size_t at = 0; at < report_file.size();) {
    if (report_file.substr(at, kReportExtension.size()) == kReportExtension) {
      out += kPrintImageExtension;
      at += kReportExtension.size();
    } else {
      out += report_file[at++];
    }
  }
  return out;
}

}  // namespace

std::string NextX12ReportFile(const HostFiles& files, std::string_view import_folder,
                              X12ReportNumbers* numbers) {
  std::string_view folder = import_folder;
  while (folder.ends_with('\\')) folder.remove_suffix(1);
  unsigned long n = 0;
  if (numbers) {
    // A different folder starts the count again from 0.
    if (numbers->folder != folder) *numbers = X12ReportNumbers{std::string(folder), 0};
    n = numbers->next;
  }
  // The search has no upper bound. With 0.200 present and 1.200 existing as a directory, it
  // returns folder\2.200 and sets next to 3.
  for (;; ++n) {
    std::string name =
        std::string(folder) + "\\" + std::to_string(n) + std::string(kReportExtension);
    if (!files.IsFile(name) && !files.IsDirectory(name)) {
      if (numbers) numbers->next = n + 1;
      return name;
    }
  }
}

std::string X12FileBytes(std::string_view text) {
  // The line breaks inside are the server's: X12 segments are read by their terminators,
  // and a LOS may compare the data byte for byte.
  return Utf8ToWindows1252(std::string(text) + "\r\n");
}

std::string SaveX12Report(const HostFiles& files, const MailboxImport& report,
                          std::string_view import_folder,
                          const std::function<void(const std::string&)>& log, StepTrail& steps,
                          X12ReportNumbers* numbers) {
  StepTrail::Scope step(steps);
  step.Mark("GetFileName");
  const std::string report_file = NextX12ReportFile(files, import_folder, numbers);
  log("Saving " + report_file);
  step.Mark("SaveImportFile");
  // The report is written first because each print image's name is derived from the report's
  // chosen name.
  files.WriteFileDurably(report_file, X12FileBytes(report.data));

  step.Mark("CheckPrintImage");
  log("Found " + std::to_string(report.print_images.size()) + " printimages");
  for (const MailboxPrintImage& image : report.print_images) {
    log("Found " + image.type + " printimage");
    // Print images of other types are only logged.
    if (image.type != kPrintImageType) continue;
    const std::string image_file = PrintImageFile(report_file);
    if (!image_file.ends_with(kPrintImageExtension)) continue;
    log("Saving " + image_file);
    step.Mark("SavePrintImage");
    files.WriteFileDurably(image_file, X12FileBytes(image.content));
  }
  return report_file;
}

}  // namespace tarnwick
