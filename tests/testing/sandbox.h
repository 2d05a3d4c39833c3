// The one test fixture: a temporary folder that is removed afterwards, with a drive map
// pointed into it (C: and D: are folders inside it) and the settings database inside it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/child_reaper.h"
#include "platform/host_fs.h"

namespace tarnwick::testing {

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The host folder of drive C: and of drive D:.
  std::filesystem::path DriveC() const { return root_ / "drive_c"; }
  std::filesystem::path DriveD() const { return root_ / "drive_d"; }
  // The settings file of the test (TARNWICK_SETTINGS points to it); made when first saved.
  std::filesystem::path SettingsFile() const { return root_ / "settings.db"; }
  // The workstation's settings folder ($XDG_CONFIG_DIRS points to its parent); not made.
  std::filesystem::path SystemConfigFolder() const { return root_ / "xdg" / "tarnwick"; }
  // Writes a file under the sandbox root (host path relative to it), making its folders.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;
  std::string Read(const std::filesystem::path& relative) const;
  // The files of the sandbox's drive map (C: and D:).
  HostFiles& Files() { return files_; }
  const HostFiles& Files() const { return files_; }
  // The reaper of the programs tests start.
  ChildReaper& Reaper() { return reaper_; }

 private:
  std::filesystem::path root_;
  HostFiles files_;
  ChildReaper reaper_;
};

// A base test class holding a Sandbox.
class SandboxTest : public ::testing::Test {
 protected:
  Sandbox sandbox_;
};

}  // namespace tarnwick::testing
