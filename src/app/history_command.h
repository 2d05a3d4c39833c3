// The "history" command: the orders of the workstation's order history, newest first, as a
// table for the person or as JSON for programs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tarnwick::app {

struct HistoryOptions {
  std::string since;     // as typed; "" = every order kept
  std::string borrower;  // a part of the borrower's name; "" = every borrower
  bool json = false;
};

// The start of the day `text` names, as milliseconds since the epoch in local time:
// "2026-12-01", "12/01/2026", "today", "yesterday" or "7d" (seven days before today).
// nullopt when the text names no date.
std::optional<std::int64_t> ParseHistoryDate(std::string_view text,
                                             std::chrono::system_clock::time_point now);

// Prints the orders of the history file `journal` (history.db beside the settings) to `out`;
// errors go to `err` and say what to do. Returns the exit code: 0, 1 when the history
// cannot be read, 2 for a bad date.
int PrintHistory(const HistoryOptions& options, const std::filesystem::path& journal,
                 std::chrono::system_clock::time_point now, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::app
