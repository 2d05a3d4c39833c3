// The start-up sequence that ends reading the control's properties: record the browser
// window, make sure the install folder exists, log in (silently, then through the login
// dialog), prepare the LOS side, and set up the setup link.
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

void MainForm::SaveInstallDirChoice() {
  const Session& session = state_.session;
  const std::string key = UserKey(session.identity);
  try {
    services_.settings.SaveSetting("UseCustomDir", key, BooleanText(true));
    services_.settings.SaveSetting("InstallDir", key, session.Settings.InstallDir);
  } catch (const ControlError& error) {
    services_.host.MsgBox(FormatErrorReport(error, "InstallDir", "SaveInstallDir"), kVbCritical,
                          kErrorReportTitle);
  }
}

void MainForm::ReportUnreadableSettings(const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  const std::string text = "The stored value of " + list +
                           " could not be read; the default is used and will be saved. "
                           "Check the setting in Setup.";
  LogActivity(text);
  services_.host.Note(text);
  face_.ShowError(text);
}

bool MainForm::EnsureInstallDir() {
  Session& session = state_.session;
  Host& host = services_.host;
  const HostFiles& files = files_;
  if (files.IsDirectory(session.InstallDir)) return true;
  if (!files.IsDirectory(session.InstallDir.substr(0, 3))) {
    // The folder's drive is not there: the person picks a drive until a folder is stored
    // that exists (a stored folder on a missing drive would fail every later step).
    frmInstall dialog(host, files, session.InstallDir, session.Settings.InstallDir);
    do {
      host.ShowModal(dialog);
      if (Loop() != nullptr && Loop()->Quitting()) return false;
    } while (session.Settings.InstallDir.empty() || !files.IsDirectory(session.InstallDir));
    session.Settings.UseCustomDir = true;
    SaveInstallDirChoice();
    return true;
  }
  if (EnsureDirectory(files, session.InstallDir, true)) return true;
  std::string text = "Can't create directory '" + session.InstallDir + "'";
  face_.lblSetup.SetVisible(false);
  face_.ShowError(text);
  host.MsgBox(text, kVbCritical, "Error!");
  face_.StopScanning();
  return false;
}

void MainForm::RecordLastLogin() {
  try {
    SaveLastLogin(services_.settings, state_.session.identity);
  } catch (const ControlError& error) {
    services_.host.MsgBox(FormatErrorReport(error, "Login", "SaveLastLogin"), kVbCritical,
                          kErrorReportTitle);
  }
}

void MainForm::PrepareLosAfterLogin() {
  Session& session = state_.session;
  Host& host = services_.host;
  PrepareLosContext context{session.InstallDir, session.identity.provider_id,
                            session.identity.user_id, state_.Point};
  PrepareLosHooks hooks;
  hooks.reload_user_settings = [&] {
    ReportUnreadableSettings(
        LoadUserSettings(services_.settings, session.identity, session.Settings));
    return LosUserSettings{session.Settings.LOS, session.Settings.InterfaceFile,
                           session.Settings.UseCommonExportDir, session.identity.provider_id};
  };
  hooks.refresh_product_file = [&] {
    if (auto failure = DownloadINIProductList(session, Ports())) host.MsgBox(*failure);
  };
  hooks.load_los_settings = [&] {
    return !ShowLosLoad(host, LoadLosSettings(files_, session.InstallDir, state_.Los.link));
  };
  hooks.disable_scan_timer = [&] { face_.StopScanning(); };
  hooks.close_browser_window = [&] { CloseBrowserWindow(); };
  hooks.show_message = [&](const std::string& text, const std::string& title, LosMessageIcon icon) {
    int flags = icon == LosMessageIcon::kCritical      ? kVbCritical
                : icon == LosMessageIcon::kExclamation ? kVbExclamation
                                                       : kVbOkOnly;
    host.MsgBox(text, flags, title);
  };
  PrepareLosResult result = PrepareLos(files_, context, hooks);
  if (result.LosReady) state_.Los.LosReady = *result.LosReady;
  if (!result.ExportFolder.empty()) state_.Los.link.ExportFolder = result.ExportFolder;
  state_.Scan.On(result.ScanReady ? ScanEvent::kLosReady : ScanEvent::kLosNotReady);
}

void MainForm::SetupLinkFromLock() {
  Label& setup = face_.lblSetup;
  bool locked = state_.session.Settings.LS;
  setup.SetEnabled(!locked);
  setup.SetToolTipText(locked ? "You don't have rights to access setup"
                              : "Click here for setup options");
}

void MainForm::RunStartup() {
  Session& session = state_.session;
  SetBrowserHwnd();
  if (!EnsureInstallDir()) return;
  // What the control writes in its install folder stays there, whatever links it holds.
  files_.ConfineWritesTo(session.InstallDir);

  // A server this workstation does not trust gets no login it did not see typed: the
  // login dialog shows at once.
  const bool trusted = IsTrustedServer(services_.settings, session.identity.url);
  if (trusted && ValidateLogin(session, Ports(), false)) {
    RecordLastLogin();
    session.LoggedIn = true;
    PrepareLosAfterLogin();
  } else {
    state_.Scan.On(ScanEvent::kLoginShown);
    session.LoggedIn = false;
    Login dialog(session, Ports(),
                 LoginDialogHooks{[this] { ShowOptions(); }, [this] { CloseBrowserWindow(); }});
    services_.host.ShowModal(dialog);
    // A login typed into the dialog has made its server trusted; a cancelled one has not.
    if (IsTrustedServer(services_.settings, session.identity.url) &&
        ValidateLogin(session, Ports(), true)) {
      PrepareLosAfterLogin();
      RecordLastLogin();
    } else {
      CloseBrowserWindow();
    }
  }
  SetupLinkFromLock();
}

}  // namespace tarnwick
