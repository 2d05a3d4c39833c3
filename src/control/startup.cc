// The start-up sequence of the control.
#include "control/startup.h"

#include "control/main_form.h"
#include "los/prepare_los.h"
#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "server/login_dialog.h"
#include "server/login_exchange.h"
#include "server/product_file.h"
#include "settings/install_dialog.h"
#include "ui/event_loop.h"

namespace tarnwick {

namespace {

// Install folder check: false when the folder cannot be made and start-up must stop.
bool EnsureInstallDir(MainForm& control) {
  Session& session = control.State().session;
  MainFace& face = control.Face();
  Host& host = control.Services().host;
  if (hostfs::IsDirectory(session.InstallDir)) return true;
  if (!hostfs::IsDirectory(session.InstallDir.substr(0, 3))) {
    // The folder's drive is not there: the person picks a drive until a folder is stored
    // that exists (a stored folder on a missing drive would fail every later step).
    frmInstall dialog(host, session.InstallDir, session.Settings.InstallDir);
    do {
      host.ShowModal(dialog);
      if (control.Loop() != nullptr && control.Loop()->Quitting()) return false;
    } while (session.Settings.InstallDir.empty() || !hostfs::IsDirectory(session.InstallDir));
    session.Settings.UseCustomDir = true;
    return true;
  }
  if (EnsureDirectory(session.InstallDir, true)) return true;
  std::string text = "Can't create directory '" + session.InstallDir + "'";
  face.lblSetup.SetVisible(false);
  face.ShowError(text);
  host.MsgBox(text, kVbCritical, "Error!");
  face.StopScanning();
  return false;
}

// The last login is recorded; a store that refuses it is reported and start-up goes on.
void RecordLastLogin(MainForm& control) {
  try {
    SaveLastLogin(control.Services().settings, control.State().session.identity);
  } catch (const ControlError& error) {
    control.Services().host.MsgBox(FormatErrorReport(error, "Login", "SaveLastLogin"), kVbCritical,
                                   kErrorReportTitle);
  }
}

}  // namespace

void PrepareLosAfterLogin(MainForm& control) {
  ControlState& state = control.State();
  Session& session = state.session;
  Host& host = control.Services().host;
  PrepareLosContext context{session.InstallDir, session.identity.provider_id,
                            session.identity.user_id, state.Point};
  PrepareLosHooks hooks;
  hooks.reload_user_settings = [&] {
    LoadUserSettings(control.Services().settings, session.identity, session.Settings);
    return LosUserSettings{session.Settings.LOS, session.Settings.InterfaceFile,
                           session.Settings.UseCommonExportDir};
  };
  hooks.refresh_product_file = [&] { DownloadINIProductList(session, control.Ports()); };
  hooks.load_los_settings = [&] {
    return LoadLosSettings(host, session.InstallDir, state.Los.link);
  };
  hooks.disable_scan_timer = [&] { control.Face().StopScanning(); };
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
  Label& setup = control.Face().lblSetup;
  bool locked = control.State().session.Settings.LS;
  setup.SetEnabled(!locked);
  setup.SetToolTipText(locked ? "You don't have rights to access setup"
                              : "Click here for setup options");
}

void RunStartup(MainForm& control) {
  ControlState& state = control.State();
  Session& session = state.session;
  control.SetBrowserHwnd();
  if (!EnsureInstallDir(control)) return;

  if (ValidateLogin(session, control.Ports(), false)) {
    RecordLastLogin(control);
    session.LoggedIn = true;
    PrepareLosAfterLogin(control);
  } else {
    state.ScanReady = false;
    session.LoggedIn = false;
    Login dialog(session, control.Ports(),
                 LoginDialogHooks{{}, [&control] { control.CloseBrowserWindow(); }});
    control.Services().host.ShowModal(dialog);
    if (ValidateLogin(session, control.Ports(), true)) {
      PrepareLosAfterLogin(control);
      RecordLastLogin(control);
    } else {
      control.CloseBrowserWindow();
    }
  }
  SetupLinkFromLock(control);
}

}  // namespace tarnwick
