// The registry-editor file that carries this workstation's settings to another: its header,
// the key of the program's branch, and the sections that never leave the workstation.
#pragma once

#include <string_view>

namespace tarnwick {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";
// The key every section of the store sits under, as the registry names it.
inline constexpr std::string_view kRegBranchKey =
    "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Tarnwick";

// Sections that belong to this workstation and its people only: the last login, remembered
// passwords, the servers they are bound to and the trusted servers. A settings file is
// handed from one workstation to many, so these are neither written into one nor taken
// from one (a file that named a trusted server could aim a remembered password at it).
bool IsWorkstationOnlySection(std::string_view section);

}  // namespace tarnwick
