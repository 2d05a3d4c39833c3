// The demo's sample order and its printer.
#include "app/demo/demo_reports.h"

#include <fmt/format.h>

#include "los/point_templates.h"
#include "output/cups_printer.h"
#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "settings/install_dir.h"

namespace tarnwick::demo {

namespace {

constexpr const char* kSampleBorrowerFile = "C:\\POINT\\DATA\\BORROWER\\SAMPLE.BRW";
// Fields of a Point 4.3 export record: the first name, last name and loan number the order
// panel shows, and the co-borrower's last name (none) in the last field.
constexpr size_t kFirstNameField = 76;
constexpr size_t kLastNameField = 78;
constexpr size_t kLoanNumberField = 80;
constexpr size_t kFieldCount = 239;

}  // namespace

std::string PlaceSampleOrder(const HostFiles& files, const SessionIdentity& identity) {
  files.WriteFile(kSampleBorrowerFile, "Point borrower file (demo stand-in)\r\n");
  std::string record = kSampleBorrowerFile;
  for (size_t field = 1; field < kFieldCount; ++field) {
    record += '\t';
    if (field == kFirstNameField) {
      record += "Pat";
    } else if (field == kLastNameField) {
      record += "Sample";
    } else if (field == kLoanNumberField) {
      record += "DEMO-1";
    } else if (field + 1 < kFieldCount) {
      record += fmt::format("f{}", field);
    }
  }
  // Users of the workstation share one export folder unless told otherwise.
  const std::string folder =
      PointExportFolder(kDefaultInstallDir, identity.provider_id, identity.user_id, true);
  EnsureDirectory(files, folder, true);
  files.WriteFile(folder + "TELMARO.EXP", record + "\r\n");
  return kSampleBorrowerFile;
}

std::string ChooseDemoPrinter(SettingsStore& store, const SessionIdentity& identity,
                              const std::filesystem::path& fallback_folder,
                              std::filesystem::path& print_folder) {
  store.SaveSetting("AutoPrint", UserKey(identity), "True");
  if (!print_folder.empty()) {
    return fmt::format("Printed reports are kept as PDF files in {} (--print-to).",
                       print_folder.string());
  }
  const std::string cups_default = CupsDefaultPrinter();
  if (!cups_default.empty()) {
    return fmt::format("Reports print on the CUPS default printer, {}.", cups_default);
  }
  print_folder = fallback_folder;
  return fmt::format("CUPS has no default printer: printed reports are kept as PDF files in {}.",
                     fallback_folder.string());
}

}  // namespace tarnwick::demo
