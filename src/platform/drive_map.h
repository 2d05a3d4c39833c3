// The drive map: which host folder stands for each Windows drive letter.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class DriveMap {
 public:
  // "C=/srv/c;D=/mnt/d": letters in any case, entries separated by ";". Throws
  // std::invalid_argument naming the bad entry.
  static DriveMap FromSpec(std::string_view spec);
  // The drives of a Wine prefix: its dosdevices/ links ("c:" → ../drive_c).
  static DriveMap FromWinePrefix(const std::filesystem::path& prefix);
  // TARNWICK_DRIVES when set, else C: → $XDG_DATA_HOME/tarnwick/drive_c (created on first use).
  static DriveMap FromEnvironment();
  // Throws std::invalid_argument saying why when neither XDG_DATA_HOME nor HOME is set.
  static std::filesystem::path DefaultDriveC();
  // $XDG_DATA_HOME/tarnwick, else $HOME/.local/share/tarnwick; throws as DefaultDriveC does.
  static std::filesystem::path DataFolder();

  void Map(char letter, std::filesystem::path folder);
  // The host folder of a drive letter (any case); nullopt for an unmapped drive.
  std::optional<std::filesystem::path> FolderOf(char letter) const;
  // Mapped letters, upper case, in order.
  std::vector<char> Letters() const;

 private:
  std::map<char, std::filesystem::path> folders_;
};

}  // namespace tarnwick
