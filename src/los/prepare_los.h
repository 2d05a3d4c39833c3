// The preparation after each login: the Point export folder and templates, or the link
// settings of another LOS.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "los/point_environment.h"
#include "los/point_templates.h"

namespace tarnwick {

// The user settings the preparation reads, as they stand after the reload.
struct LosUserSettings {
  std::string LOS = "point36";  // the current LOS; "point36" is Point
  std::string InterfaceFile{};  // the Point vendor file chosen in the options dialog
  bool UseCommonExportDir = true;
  // The provider identifier as the reload leaves it (an empty one becomes "0"); the
  // context's when not given.
  std::optional<std::string> provider_id{};
};

// What the preparation works on: the identity and install folder of the control, and Point.
struct PrepareLosContext {
  std::string install_dir{};  // InstallDir, ends in "\"
  std::string provider_id{};
  std::string user_id{};
  PointEnvironment point{};
};

// The pieces of the control the preparation calls on. Hooks left empty are skipped, except
// reload_user_settings, which gives the settings (defaults when it is empty).
struct PrepareLosHooks {
  std::function<LosUserSettings()> reload_user_settings{};
  std::function<void()> refresh_product_file{};
  // LoadLosSettings: true when the LOS's settings are incomplete.
  std::function<bool()> load_los_settings{};
  std::function<void()> disable_scan_timer{};
  std::function<void()> close_browser_window{};
  ShowLosMessage show_message{};
};

struct PrepareLosResult {
  bool ScanReady = false;        // the scan cycle may run
  std::optional<bool> LosReady;  // set for an LOS other than Point
  std::string ExportFolder{};    // set for Point: the folder Point writes its order file into
};

// Runs the preparation. Failures are reported through show_message and leave ScanReady
// false.
PrepareLosResult PrepareLos(const HostFiles& files, const PrepareLosContext& context,
                            const PrepareLosHooks& hooks);

}  // namespace tarnwick
