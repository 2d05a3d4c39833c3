// Building the drive map from the command line, the environment or a Wine prefix.
#include "platform/drive_map.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "support/ascii_text.h"

namespace tarnwick {
namespace fs = std::filesystem;

// Each ";"-separated entry is trimmed and empty ones are skipped, so "C=/a;;D=/b;" gives two
// drives. A letter written with a colon loses it: " c: = /srv/c " maps 'C' to "/srv/c". A letter
// given twice keeps its last folder.
DriveMap DriveMap::FromSpec(std::string_view spec) {
  DriveMap map;
  while (!spec.empty()) {
    size_t end = spec.find(';');
    std::string entry = std::string(TrimSpacesAndTabs(spec.substr(0, end)));
    // With no ";" left, end is npos and spec becomes empty, so this entry is the last.
    spec = end == std::string_view::npos ? std::string_view() : spec.substr(end + 1);
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    std::string letter = std::string(TrimSpacesAndTabs(std::string_view(entry).substr(0, eq)));
    if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
    if (eq == std::string::npos || letter.size() != 1 ||
        !std::isalpha(static_cast<unsigned char>(letter[0])) ||
        TrimSpacesAndTabs(entry.substr(eq + 1)).empty()) {
      throw std::invalid_argument("bad drive entry \"" + entry +
                                  "\": write it as LETTER=/host/folder, e.g. C=/srv/c");
    }
    map.Map(letter[0], std::filesystem::path(TrimSpacesAndTabs(entry.substr(eq + 1))));
  }
  return map;
}

// A missing or unreadable dosdevices/ sets ec and yields no entries, so the throw below reports
// it.
DriveMap DriveMap::FromWinePrefix(const fs::path& prefix) {
  DriveMap map;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(prefix / "dosdevices", ec)) {
    std::string name = entry.path().filename().string();
    // Drive links are named "c:"; "c::" names the raw device and is not a folder.
    if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
      continue;
    std::error_code ignored;
    // canonical follows the whole link chain, so the map holds the resolved folder rather than the
    // link. Broken links and links to non-folders are skipped.
    fs::path target = fs::canonical(entry.path(), ignored);
    if (!ignored && fs::is_directory(target, ignored)) map.Map(name[0], target);
  }
  if (map.Letters().empty()) {
    throw std::invalid_argument("the Wine prefix " + prefix.string() +
                                " has no drives in dosdevices/: check the --wine-prefix folder");
  }
  return map;
}

fs::path DriveMap::DefaultDriveC() {
  return DataFolder() / "drive_c";
}

fs::path DriveMap::DataFolder() {
  // A relative XDG_DATA_HOME is to be ignored. Without a home there is no folder of this
  // user's own: a shared fallback such as /tmp could be made first by another user.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; an empty or relative one falls through to HOME.
  if (data_home != nullptr && *data_home == '/') return fs::path(data_home) / "tarnwick";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home != '/') {
    throw std::invalid_argument(
        "HOME is not set, so drive C: has no folder of this user's own: set HOME (or "
        "XDG_DATA_HOME), or map the drives with --drives");
  }
  return fs::path(home) / ".local" / "share" / "tarnwick";
}

DriveMap DriveMap::FromEnvironment() {
  const char* spec = std::getenv("TARNWICK_DRIVES");
  // An empty TARNWICK_DRIVES counts as unset.
  if (spec != nullptr && *spec != '\0') return FromSpec(spec);
  DriveMap map;
  fs::path drive_c = DefaultDriveC();
  std::error_code ec;
  // A failure to create the folder is ignored here; the folder is mapped anyway.
  fs::create_directories(drive_c, ec);
  map.Map('C', drive_c);
  return map;
}

void DriveMap::Map(char letter, fs::path folder) {
  // Keys are stored upper case, so FolderOf('c') and Letters() agree with a map made with 'C'.
  folders_[UpperLetter(letter)] = std::move(folder);
}

std::optional<fs::path> DriveMap::FolderOf(char letter) const {
  auto it = folders_.find(UpperLetter(letter));
  if (it == folders_.end()) return std::nullopt;
  return it->second;
}

// std::map keeps its keys sorted, so the letters come out in order.
std::vector<char> DriveMap::Letters() const {
  std::vector<char> letters;
  for (const auto& [letter, folder] : folders_) letters.push_back(letter);
  return letters;
}

}  // namespace tarnwick
