// A Point installation laid out on drive C: of a test sandbox: winpoint.ini in C:\windows,
// the program folder with WINPOINT.EXE and an import.exe stand-in that records its command
// lines, the interface folders with a vendor's files, and the borrower folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/sandbox.h"

namespace tarnwick::testing {

struct PointInstallOptions {
  std::string version = "5.3";  // "Program Version"/"Version" of winpoint.ini
  bool winpoint_ini = true;
  bool winpoint_exe = true;
  bool vendor_files = true;  // kavronet.vnd and kavronet.INI in the interface folders
};

class PointInstallation {
 public:
  PointInstallation(const Sandbox& sandbox, PointInstallOptions options = {});

  // Windows paths, folders ending in "\".
  static constexpr const char* kProgramDir = "C:\\POINT";
  static constexpr const char* kTemplatesDir = "C:\\POINT\\TEMPLATES";
  static constexpr const char* kDataDir = "C:\\POINT\\DATA";
  // The folder that holds INTRFACE\: the program folder from 5.3, the templates before.
  std::string InterfaceBase() const;
  std::string CreditDir() const;
  std::string ServiceDir() const;
  std::string BorrowerDir() const;

  // Host path of a Windows path inside the sandbox.
  std::filesystem::path Host(const std::string& windows_path) const;
  // The command lines import.exe was started with, one per start.
  std::vector<std::string> ImportCalls() const;

 private:
  const Sandbox& sandbox_;
  PointInstallOptions options_;
};

}  // namespace tarnwick::testing
