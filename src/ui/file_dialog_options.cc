// Splitting of file dialog filter texts.
#include "ui/file_dialog_options.h"

namespace tarnwick {
namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    // Empty parts are kept: "a||b" gives "a", "", "b".
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<FileFilter> filters;
  if (filter.empty()) return filters;
  std::vector<std::string> parts = Split(filter, '|');
  // Parts pair up as description then patterns: "Text|*.txt|All|*.*" gives two filters; a last
  // description with no pattern part gets "*.*".
  for (size_t i = 0; i < parts.size(); i += 2) {
    FileFilter entry{parts[i], {}};
    if (i + 1 < parts.size()) {
      for (std::string& pattern : Split(parts[i + 1], ';')) {
        // Empty patterns from ";;" or a trailing ";" are dropped.
        if (!pattern.empty()) entry.patterns.push_back(std::move(pattern));
      }
    }
    if (entry.patterns.empty()) entry.patterns.push_back("*.*");
    filters.push_back(std::move(entry));
  }
  return filters;
}

}  // namespace tarnwick
