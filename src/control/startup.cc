// The start-up sequence of the control.
#include "control/startup.h"

#include "control/main_form.h"
#include "los/prepare_los.h"
#include "platform/file_primitives.h"
#include "platform/host_fs.h"
#include "server/login_dialog.h"
#include "server/login_exchange.h"
#include "server/product_file.h"
#include "server/trusted_servers.h"
#include "settings/install_dialog.h"
#include "settings/setting_text.h"
#include "support/control_error.h"
#include "ui/event_loop.h"

namespace tarnwick {

namespace {

// The folder chosen in the drive dialog, kept for the next start: without it a workstation
// whose default drive is missing would ask again every time.
void SaveInstallDirChoice(MainForm& control) {
  const Session& session = control.State().session;
  const std::string key = UserKey(session.identity);
  try {
    control.Services().settings.SaveSetting("UseCustomDir", key, BooleanText(true));
    control.Services().settings.SaveSetting("InstallDir", key, session.Settings.InstallDir);
  } catch (const ControlError& error) {
    control.Services().host.MsgBox(FormatErrorReport(error, "InstallDir", "SaveInstallDir"),
                                   kVbCritical, kErrorReportTitle);
  }
}

// Names, once, the stored settings that could not be read and gave way to their defaults.
void ReportUnreadableSettings(MainForm& control, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  const std::string text = "The stored value of " + list +
                           " could not be read; the default is used and will be saved. "
                           "Check the setting in Setup.";
  control.LogActivity(text);
  control.Services().host.Note(text);
  control.Face().ShowError(text);
}

// Install folder check: false when the folder cannot be made and start-up must stop.
bool EnsureInstallDir(MainForm& control) {
  Session& session = control.State().session;
  MainFace& face = control.Face();
  Host& host = control.Services().host;
  const HostFiles& files = control.Files();
  if (files.IsDirectory(session.InstallDir)) return true;
  if (!files.IsDirectory(session.InstallDir.substr(0, 3))) {
    // The folder's drive is not there: the person picks a drive until a folder is stored
    // that exists (a stored folder on a missing drive would fail every later step).
    frmInstall dialog(host, files, session.InstallDir, session.Settings.InstallDir);
    do {
      host.ShowModal(dialog);
      if (control.Loop() != nullptr && control.Loop()->Quitting()) return false;
    } while (session.Settings.InstallDir.empty() || !files.IsDirectory(session.InstallDir));
    session.Settings.UseCustomDir = true;
    SaveInstallDirChoice(control);
    return true;
  }
  if (EnsureDirectory(files, session.InstallDir, true)) return true;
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
    ReportUnreadableSettings(
        control, LoadUserSettings(control.Services().settings, session.identity, session.Settings));
    return LosUserSettings{session.Settings.LOS, session.Settings.InterfaceFile,
                           session.Settings.UseCommonExportDir, session.identity.provider_id};
  };
  hooks.refresh_product_file = [&] { DownloadINIProductList(session, control.Ports()); };
  hooks.load_los_settings = [&] {
    return LoadLosSettings(host, control.Files(), session.InstallDir, state.Los.link);
  };
  hooks.disable_scan_timer = [&] { control.Face().StopScanning(); };
  hooks.close_browser_window = [&] { control.CloseBrowserWindow(); };
  hooks.show_message = [&](const std::string& text, const std::string& title, LosMessageIcon icon) {
    int flags = icon == LosMessageIcon::kCritical      ? kVbCritical
                : icon == LosMessageIcon::kExclamation ? kVbExclamation
                                                       : kVbOkOnly;
    host.MsgBox(text, flags, title);
  };
  PrepareLosResult result = PrepareLos(control.Files(), context, hooks);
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
  // What the control writes in its install folder stays there, whatever links it holds.
  control.Files().ConfineWritesTo(session.InstallDir);

  // A server this workstation does not trust gets no login it did not see typed: the
  // login dialog shows at once.
  const bool trusted = IsTrustedServer(control.Services().settings, session.identity.url);
  if (trusted && ValidateLogin(session, control.Ports(), false)) {
    RecordLastLogin(control);
    session.LoggedIn = true;
    PrepareLosAfterLogin(control);
  } else {
    state.ScanReady = false;
    session.LoggedIn = false;
    Login dialog(session, control.Ports(),
                 LoginDialogHooks{[&control] { control.ShowOptions(); },
                                  [&control] { control.CloseBrowserWindow(); }});
    control.Services().host.ShowModal(dialog);
    // A login typed into the dialog has made its server trusted; a cancelled one has not.
    if (IsTrustedServer(control.Services().settings, session.identity.url) &&
        ValidateLogin(session, control.Ports(), true)) {
      PrepareLosAfterLogin(control);
      RecordLastLogin(control);
    } else {
      control.CloseBrowserWindow();
    }
  }
  SetupLinkFromLock(control);
}

}  // namespace tarnwick
