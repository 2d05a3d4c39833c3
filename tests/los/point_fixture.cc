// Laying out a Point installation in a test sandbox.
#include "los/point_fixture.h"

#include <fstream>

#include "los/point_environment.h"
#include "platform/host_fs.h"
#include "settings/setting_text.h"

namespace tarnwick::testing {
namespace fs = std::filesystem;

namespace {

// TARNWICK_FIXTURES comes from outside this code. The Point fixture files are in its point
// subfolder.
const fs::path kFixtures = fs::path(TARNWICK_FIXTURES) / "point";

// Going through LeadingNumber makes "5.3c" count as 5.3, so the fixture's thresholds agree with
// discovery.
bool AtLeast(const std::string& version, double threshold) {
  return LeadingNumber(version) >= threshold;
}

}  // namespace

PointInstallation::PointInstallation(const Sandbox& sandbox, PointInstallOptions options)
    : sandbox_(sandbox), options_(std::move(options)) {
  if (options_.winpoint_ini) {
    // The ini is written with CRLF line ends. It names the program, templates and data folders and
    // the version under test.
    sandbox_.Write("drive_c/windows/winpoint.ini",
                   std::string("[Directories]\r\nApplication=") + kProgramDir +
                       "\r\nTemplates=" + kTemplatesDir + "\r\nFOLDER0=" + kDataDir +
                       "\r\n\r\n[Program Version]\r\nVersion=" + options_.version + "\r\n");
  }
  fs::path program = Host(kProgramDir);
  fs::create_directories(program);
  // import.exe is copied even without WINPOINT.EXE and is made executable, so std::system can run
  // it.
  if (options_.winpoint_exe) fs::copy_file(kFixtures / "WINPOINT.EXE", program / "WINPOINT.EXE");
  fs::copy_file(kFixtures / "import.exe", program / "import.exe");
  fs::permissions(program / "import.exe", fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);

  std::vector<std::string> interface_dirs = {CreditDir()};
  // Before 4.3 only the credit folder is laid out. From 4.3 on the service folder is added.
  if (AtLeast(options_.version, 4.3)) interface_dirs.push_back(ServiceDir());
  for (const auto& dir : interface_dirs) {
    fs::create_directories(Host(dir));
    // With vendor_files off, the folders are still created but left empty, which discovery counts
    // as not installed.
    if (!options_.vendor_files) continue;
    fs::copy_file(kFixtures / "kavronet.vnd", Host(dir) / "kavronet.vnd");
    fs::copy_file(kFixtures / "kavronet.INI", Host(dir) / "kavronet.INI");
  }
  fs::create_directories(Host(BorrowerDir()));
}

std::string PointInstallation::InterfaceBase() const {
  // The same 5.3 threshold that the discovery test expects for the folder holding INTRFACE.
  return AtLeast(options_.version, 5.3) ? kProgramDir : kTemplatesDir;
}

std::string PointInstallation::CreditDir() const {
  return InterfaceBase() + "\\INTRFACE\\CREDIT\\";
}

std::string PointInstallation::ServiceDir() const {
  return InterfaceBase() + "\\INTRFACE\\intsrvce\\";
}

std::string PointInstallation::BorrowerDir() const {
  return std::string(kDataDir) + "\\BORROWER\\";
}

fs::path PointInstallation::Host(const std::string& windows_path) const {
  // This dereferences the optional from ToHost, so the Windows path must map into the sandbox.
  return *sandbox_.Files().ToHost(windows_path);
}

std::vector<std::string> PointInstallation::ImportCalls() const {
  std::vector<std::string> calls;
  // import.log sits in the program folder. Before import.exe has run, the stream fails and the
  // result is empty.
  std::ifstream log(Host(std::string(kProgramDir) + "\\import.log"));
  for (std::string line; std::getline(log, line);) calls.push_back(line);
  return calls;
}

}  // namespace tarnwick::testing
