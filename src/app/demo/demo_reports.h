// The demo's report road: a sample order waiting in Point's export folder, and the printer
// its report goes to (the CUPS default, else a folder of PDF files).
#pragma once

#include <filesystem>
#include <string>

#include "platform/host_fs.h"
#include "settings/session_identity.h"
#include "settings/settings_store.h"

namespace tarnwick::demo {

// Writes an order as Point 4.3 and later exports it, for a borrower file it also writes,
// into the folder where the demo user's control looks for orders. Returns the borrower file.
std::string PlaceSampleOrder(const HostFiles& files, const SessionIdentity& identity);

// Turns on auto-print for the demo user and picks where printed pages go: a `print_folder`
// already named, else the CUPS default printer, else (CUPS has none) PDF files in
// `fallback_folder`, set into `print_folder`.
// Returns the line that tells the person which.
std::string ChooseDemoPrinter(SettingsStore& store, const SessionIdentity& identity,
                              const std::filesystem::path& fallback_folder,
                              std::filesystem::path& print_folder);

}  // namespace tarnwick::demo
