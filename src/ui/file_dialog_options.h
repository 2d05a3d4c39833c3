// What a form asks of an open or save file dialog: the filter list, default extension,
// starting folder, preset name and option flags. Paths are Windows paths over the drive
// map; a dialog answers a full Windows path, or "" when cancelled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Option flags.
inline constexpr int kOfnOverwritePrompt = 0x2;
inline constexpr int kOfnHideReadOnly = 0x4;
inline constexpr int kOfnNoChangeDir = 0x8;
inline constexpr int kOfnPathMustExist = 0x800;
inline constexpr int kOfnFileMustExist = 0x1000;
inline constexpr int kOfnNoLongNames = 0x40000;

struct FileDialogOptions {
  std::string title;
  // Pairs of description and patterns: "Point Borrower Files (*.brw)|*.brw|All (*.*)|*.*".
  std::string filter;
  int filter_index = 1;     // 1-based, as the filter list counts
  std::string default_ext;  // without the dot: "brw"
  std::string initial_dir;  // Windows folder
  std::string file_name;    // preset name
  int flags = 0;
};

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.brw"; a pair may hold several, split at ";"
};

// The filter text as its pairs; a description without patterns matches "*.*".
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

}  // namespace tarnwick
