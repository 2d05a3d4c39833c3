// The Options dialog's LOS choice: Point or a catalogue LOS, the install state of a
// catalogue LOS's package, its download and its conversion setup.
#include <chrono>

#include "control/options_dialog.h"
#include "platform/file_primitives.h"
#include "server/product_file.h"
#include "server/stored_date.h"
#include "settings/los_settings.h"

namespace tarnwick {

namespace {

constexpr const char* kInstallTip = "Click here to download and install the necessary files";
constexpr const char* kReinstallTip =
    "Click here to reinstall the interface files. This can help repair and install";
constexpr const char* kUpdateTip = "There is an update available.  Click here to install";

}  // namespace

const LosProfile* Options::SelectedLos() const {
  return context_.los.catalogue.Selected(Get<ComboBox>("cmbLOS"));
}

bool Options::PointSelected() const {
  const LosProfile* los = SelectedLos();
  return los == nullptr || los->name == kPointLosName;
}

void Options::cmbLOS_Click() {
  // While the dialog opens, the list's selection is only being filled in; the opening shows
  // the LOS chosen at its end.
  if (loaded_) ShowLosChoice();
}

void Options::ShowLosChoice() {
  const bool point = PointSelected();
  Get<Button>("btnGetLOSDownload").SetVisible(!point);
  Get<Frame>("frameInterface").SetVisible(point);
  Get<Frame>("FramePointAdvanced").SetVisible(point);
  Get<Frame>("FrameLOSSetup").SetVisible(!point);
  if (!point) CheckInstallState(SelectedLos()->date);
  LayOut();
}

void Options::CheckInstallState(const std::string& release_date) {
  auto& download = Get<Button>("btnGetLOSDownload");
  auto& conversion = Get<Button>("btnPrelinkSetup");
  auto fresh = [&] {
    download.SetCaption("Install");
    download.SetToolTipText(kInstallTip);
    conversion.SetEnabled(false);
    setup_command_.clear();
  };
  fresh();
  const LosProfile* los = SelectedLos();
  const std::string& install_dir = session_.InstallDir;
  const std::string ini = LosIniPath(install_dir);
  try {
    if (!FileExists(ports_.files, ini)) return;
    const std::string type = los != nullptr ? los->inisection : "";
    if (!type.empty()) {
      RecordLosType(ports_.files, install_dir, type);
      const std::string prelink =
          GetIniValue(ports_.files, ini, LosSection(type, kPrelinkSuffix), kCommandKey, "");
      if (!prelink.empty() && FileExists(ports_.files, install_dir + prelink)) {
        download.SetCaption("Reinstall");
        download.SetToolTipText(kReinstallTip);
        const std::string setup =
            GetIniValue(ports_.files, ini, LosSection(type, kSetupSuffix), kCommandKey, "");
        // A package that names no setup program has no conversion setup to run.
        if (!setup.empty()) setup_command_ = install_dir + setup;
        conversion.SetEnabled(!setup_command_.empty());
      }
      const std::string installed = InstalledLosDate(ports_.files, install_dir, type);
      if (!installed.empty() && std::chrono::sys_days(StoredDateDay(release_date)) >
                                    std::chrono::sys_days(StoredDateDay(installed))) {
        download.SetCaption("Update");
        download.SetToolTipText(kUpdateTip);
      }
    }
    RecordLosPageUrl(ports_.files, install_dir, session_.identity);
  } catch (const std::exception&) {
    // A date or file that cannot be read leaves the package to be installed afresh.
    fresh();
  }
}

bool ShowLosLoad(Host& host, const LosSettingsLoad& load) {
  if (load.error) host.MsgBox(*load.error, kVbCritical, kLosLoadErrorTitle);
  return !load.incomplete;
}

void Options::btnGetLOSDownload_Click() {
  const LosProfile* los = SelectedLos();
  if (los == nullptr) return;
  ports_.host.RaiseOpenNewWindow(context_.page_base_url + los->install, "_blank", "");
  if (auto failure = DownloadINIProductList(session_, ports_)) ports_.host.MsgBox(*failure);
  // Watches for the package to arrive, so the button turns to "Reinstall".
  Get<Timer>("tmrValidateLOS").SetEnabled(true);
}

void Options::tmrValidateLOS_Timer() {
  if (PointSelected()) {
    Get<Timer>("tmrValidateLOS").SetEnabled(false);
    return;
  }
  CheckInstallState(SelectedLos()->date);
}

void Options::btnPrelinkSetup_Click() {
  Get<Timer>("tmrValidateLOS").SetEnabled(false);
  if (setup_command_.empty() || services_.programs == nullptr) return;
  const ProgramRun run = services_.programs->Start(setup_command_);
  if (!run.Started()) {
    ports_.host.MsgBox("The conversion setup " + setup_command_ + " could not be started (" +
                           run.error + "). Install the LOS package again and retry.",
                       kVbExclamation, "Conversion Setup");
    return;
  }
  ShowLosLoad(ports_.host, ReloadLosLink(ports_.files, session_.InstallDir, context_.los));
}

}  // namespace tarnwick
