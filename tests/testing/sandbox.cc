// The temporary folder fixture shared by the tests.
#include "testing/sandbox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/drive_map.h"

namespace tarnwick::testing {
namespace fs = std::filesystem;

// Makes a unique folder under the system temp directory, creates both drive folders, maps C: and
// D: onto them for the HostFiles, and points TARNWICK_SETTINGS at the sandbox's settings file. A
// failing mkdtemp throws, so no test runs without a root.
Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable
  // std::string whose data() is passed, and why root_ is taken from it afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::create_directories(DriveC());
  fs::create_directories(DriveD());
  DriveMap map;
  map.Map('C', DriveC());
  map.Map('D', DriveD());
  files_ = HostFiles(map);
  setenv("TARNWICK_SETTINGS", SettingsFile().c_str(), 1);
  // The workstation's own settings are the sandbox's, never the machine's /etc/xdg.
  setenv("XDG_CONFIG_DIRS", SystemConfigFolder().parent_path().c_str(), 1);
}

// The error_code overload keeps a failed removal from throwing out of a destructor; what could not
// be removed stays behind without a report.
Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

// Any existing file is truncated and the bytes are written as they are, in binary mode.
fs::path Sandbox::Write(const fs::path& relative, std::string_view bytes) const {
  fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Copies the whole file in binary mode through a single buffer insertion.
std::string Sandbox::Read(const fs::path& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace tarnwick::testing
