// The start-up sequence of the control.
#include "control/startup.h"

#include "control/main_form.h"
#include "los/prepare_los.h"
#include "platform/host_fs.h"
#include "server/login_dialog.h"
#include "server/login_exchange.h"
#include "server/product_file.h"
#include "settings/install_dialog.h"
#include "support/file_primitives.h"
#include "ui/event_loop.h"

namespace tarnwick {

namespace {

// Install folder check: false when the folder cannot be made and start-up must stop.
bool EnsureInstallDir(MainForm& control) {
  ControlState& state = control.State();
  Host& host = control.Services().host;
  if (hostfs::IsDirectory(state.InstallDir)) return true;
  if (!hostfs::IsDirectory(state.InstallDir.substr(0, 3))) {
    // The folder's drive is not there: the person picks a drive until a folder is stored
    // that exists (a stored folder on a missing drive would fail every later step).
    frmInstall dialog(host, state.InstallDir, state.CustomInstallDir);
    do {
      host.ShowModal(dialog);
      if (control.Loop() != nullptr && control.Loop()->Quitting()) return false;
    } while (state.CustomInstallDir.empty() || !hostfs::IsDirectory(state.InstallDir));
    state.Settings.UseCustomDir = true;
    return true;
  }
  if (EnsureDirectory(state.InstallDir, true)) return true;
  std::string text = "Can't create directory '" + state.InstallDir + "'";
  auto& error = control.Get<Label>("lblError");
  error.SetCaption(text);
  error.SetForeColor(kColorRed);
  control.Get<Label>("lblSetup").SetVisible(false);
  error.SetVisible(true);
  host.MsgBox(text, kVbCritical, "Error!");
  control.Get<Timer>("ScanTimer").SetEnabled(false);
  return false;
}

void SaveLastLogin(MainForm& control) {
  const SessionIdentity& id = control.State().identity;
  SettingsStore& store = control.Services().settings;
  try {
    store.SaveSetting("LastLogin", "Provider", id.provider_id);
    store.SaveSetting("LastLogin", "Subscriber", id.subscriber_id);
    store.SaveSetting("LastLogin", "User", id.user_id);
  } catch (const ControlError& error) {
    control.Services().host.MsgBox(FormatErrorReport(error, "Login", "SaveLastLogin"), kVbCritical,
                                   kErrorReportTitle);
  }
}

}  // namespace

void PrepareLosAfterLogin(MainForm& control) {
  ControlState& state = control.State();
  Host& host = control.Services().host;
  PrepareLosContext context{state.InstallDir, state.identity.provider_id, state.identity.user_id,
                            state.Point};
  PrepareLosHooks hooks;
  hooks.reload_user_settings = [&] {
    LoadUserSettings(control.Services().settings, state.identity, state.Settings);
    return LosUserSettings{state.Settings.LOS, state.Settings.InterfaceFile,
                           state.Settings.UseCommonExportDir};
  };
  hooks.refresh_product_file = [&] { DownloadINIProductList(control.Session(), control.Ports()); };
  hooks.load_los_settings = [&] { return LoadLosSettings(host, state.InstallDir, state.Los.link); };
  hooks.disable_scan_timer = [&] { control.Get<Timer>("ScanTimer").SetEnabled(false); };
  hooks.close_browser_window = [&] { control.CloseBrowserWindow(); };
  hooks.show_message = [&](const std::string& text, const std::string& title, LosMessageIcon icon) {
    int flags = icon == LosMessageIcon::kCritical      ? kVbCritical
                : icon == LosMessageIcon::kExclamation ? kVbExclamation
                                                       : kVbOkOnly;
    host.MsgBox(text, flags, title);
  };
  PrepareLosResult result = PrepareLos(context, hooks);
  if (result.LosReady) state.Los.LosReady = *result.LosReady;
  if (!result.ExportFolder.empty()) state.Los.link.ExportFolder = result.ExportFolder;
  state.ScanReady = result.ScanReady;
}

void SetupLinkFromLock(MainForm& control) {
  auto& setup = control.Get<Label>("lblSetup");
  bool locked = control.State().Settings.LS;
  setup.SetEnabled(!locked);
  setup.SetToolTipText(locked ? "You don't have rights to access setup"
                              : "Click here for setup options");
}

void RunStartup(MainForm& control) {
  ControlState& state = control.State();
  control.SetBrowserHwnd();
  if (!EnsureInstallDir(control)) return;

  if (ValidateLogin(control.Session(), control.Ports(), false)) {
    SaveLastLogin(control);
    state.LoggedIn = true;
    PrepareLosAfterLogin(control);
  } else {
    state.ScanReady = false;
    state.LoggedIn = false;
    Login dialog(control.Session(), control.Ports(),
                 LoginDialogHooks{{}, [&control] { control.CloseBrowserWindow(); }});
    control.Services().host.ShowModal(dialog);
    if (ValidateLogin(control.Session(), control.Ports(), true)) {
      PrepareLosAfterLogin(control);
      SaveLastLogin(control);
    } else {
      control.CloseBrowserWindow();
    }
  }
  SetupLinkFromLock(control);
}

}  // namespace tarnwick
