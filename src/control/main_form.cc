// The control's lifecycle: creation, reading the page's properties, writing them back,
// teardown; its properties and the small handlers of its face.
#include "control/main_form.h"

#include <algorithm>
#include <cctype>

#include "los/point_environment.h"
#include "platform/host_fs.h"
#include "server/trusted_servers.h"
#include "settings/setting_text.h"
#include "support/ascii_text.h"
#include "support/control_error.h"
#include "ui/event_loop.h"

namespace tarnwick {

namespace {

// The folder URL of the hosting page: the lower-cased address cut after its last ".asp"
// (to its first three characters when there is none), then after its last "/".
std::string PageBaseUrlOf(const std::string& document_url) {
  std::string url = Lower(document_url);
  size_t asp = url.rfind(".asp");
  url = asp == std::string::npos ? url.substr(0, 3) : url.substr(0, asp + 4);
  size_t slash = url.rfind('/');
  return slash == std::string::npos ? "" : url.substr(0, slash + 1);
}

// The folder of the server's base URL, where a page that did not say where it lives keeps
// its files: the URL without query, cut after its last "/" ("" when it is no web address).
std::string UrlFolderOf(const std::string& url) {
  std::string base = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = base.find("://");
  if (scheme == std::string::npos) return "";
  if (base.find('/', scheme + 3) == std::string::npos) return base + "/";
  return base.substr(0, base.rfind('/') + 1);
}

}  // namespace

MainForm::MainForm(ControlServices services)
    : Form("MainForm", services.host.Loop()),
      face_(MainFace::Build(*this)),
      services_(services),
      files_(services.workstation.Files()),
      transport_(services.http),
      startup_([](MainForm& control) { control.RunStartup(); }) {
  // A control whose page has gone sends nothing more: its loop is quitting.
  if (Loop() != nullptr) transport_.StopWith(Loop()->StopToken());
  BindHandlers();
}

void MainForm::BindHandlers() {
  face_.btnContinue.OnClick([this] { btnContinue_Click(); });
  face_.Command1.OnClick([this] { Command1_Click(); });
  face_.lblHelp.OnClick([this] { lblHelp_Click(); });
  face_.lblRevision.OnDblClick([this] { lblRevision_DblClick(); });
  face_.lblSetup.OnClick([this] { lblSetup_Click(); });
  face_.lblHistory.OnClick([this] { lblHistory_Click(); });
  face_.ScanTimer.OnTimer([this] { ScanTimer_Timer(); });
  OrderPanel& order = face_.order;
  order.cmbProducts.OnClick([this] { cmbProducts_Click(); });
  order.chkUseCreditCard.OnClick([this] { chkUseCreditCard_Click(); });
  order.txtCCAcount.OnKeyPress([this](int& key) { txtCCAcount_KeyPress(key); });
  order.txtCCAcount.OnChange([this] { txtCCAcount_Change(); });
  order.txtCCName.OnChange([this] { txtCCName_Change(); });
  order.btnSubmit.OnClick([this] { btnSubmit_Click(); });
}

MainForm::~MainForm() = default;

void MainForm::UserControl_Initialize() {
  Session& session = state_.session;
  session.InstallDir = kDefaultInstallDir;
  state_.DebugMode = false;
  face_.lblSetup.SetMousePointer(kPointerCustom);
  face_.lblSetup.SetMouseIcon("HAND_CURSOR");
  face_.lblHistory.SetMousePointer(kPointerCustom);
  face_.lblHistory.SetMouseIcon("HAND_CURSOR");
  state_.Scan.ClearPendingOrders();
  session.SetupMode = true;
  FillExpiryLists();
  FillDefaultCardTypes();
  session.Settings.PromptForProduct = true;
  ShowRevision();
  state_.WindowsDir = hostfs::kWindowsDirectory;
  state_.Point = DiscoverPointEnvironment(files_, state_.WindowsDir);
}

void MainForm::UserControl_InitProperties() {
  // No saved properties: nothing starts on this path.
}

void MainForm::UserControl_ReadProperties(const PropertyBag& bag) {
  Session& session = state_.session;
  SessionIdentity& id = session.identity;
  id.provider_id = bag.Read("ProviderID");
  id.subscriber_id = bag.Read("SubscriberID");
  id.user_id = bag.Read("UserID");
  id.url = bag.Read("URL");
  // A hosting page whose folder cannot be told (no page address, or one that is no ".asp"
  // page) keeps its files beside the server's base URL.
  state_.PageBaseUrl = PageBaseUrlOf(services_.container.DocumentUrl());
  if (state_.PageBaseUrl.empty()) state_.PageBaseUrl = UrlFolderOf(id.url);

  // Any DEBUG text, even "0", starts the control in debug mode.
  state_.DebugMode = false;
  if (!bag.Read("DEBUG").empty()) lblRevision_DblClick();

  session.SetupMode = Lower(id.provider_id) == "setup";
  if (session.SetupMode) id.provider_id.clear();

  SettingsStore& store = services_.settings;
  try {
    // Gaps are filled from the last successful login.
    if (id.provider_id.empty() || id.provider_id == "0" || id.provider_id == "-1") {
      id.provider_id = store.GetSetting(kLastLoginSection, "Provider", "");
    }
    if (id.subscriber_id.empty())
      id.subscriber_id = store.GetSetting(kLastLoginSection, "Subscriber", "0");
    if (id.user_id.empty()) id.user_id = store.GetSetting(kLastLoginSection, "User", "");

    // The user's own choice, else True: a workstation default does not clear the user of
    // the page.
    session.Settings.AutoLogin =
        BooleanFromTextOr(store.GetSetting("AutoLogin", UserKey(id), "True"), true);
    if (!session.Settings.AutoLogin) id.user_id.clear();

    id.password.clear();
    if (!session.SetupMode && !UserKey(id).empty()) {
      // A stored password goes silently only to a server this workstation trusts.
      id.password = RememberedPassword(store, id);
    }

    session.Settings.InstallDir =
        std::string(TrimSpaces(LoadUserSettingText(store, id, "InstallDir")));
    session.Settings.UseCustomDir = LoadUserSettingFlag(store, id, "UseCustomDir");
  } catch (const ControlError& error) {
    ReportSettingsError(error);
  }
  if (session.Settings.UseCustomDir) {
    if (!session.Settings.InstallDir.empty()) {
      session.InstallDir = session.Settings.InstallDir;
    } else {
      session.Settings.UseCustomDir = false;
    }
  }
  if (startup_) startup_(*this);
}

void MainForm::UserControl_WriteProperties(PropertyBag& bag) const {
  const SessionIdentity& id = state_.session.identity;
  bag.Write("ProviderID", id.provider_id);
  bag.Write("SubscriberID", id.subscriber_id);
  bag.Write("UserID", id.user_id);
  bag.Write("URL", id.url);
  bag.Write("DEBUG", BooleanText(state_.DebugMode));
}

void MainForm::UserControl_Terminate() {
  SaveSettingsAtClose();
  GiveBackOrder();
  state_.Scan.ClearPendingOrders();
  state_.Scan.On(ScanEvent::kClose);
  face_.StopScanning();
  // The provider's scanner window of the original workstation does not exist here.
}

void MainForm::SaveSettingsAtClose() {
  // Another control or agent may hold the database for a moment: each attempt waits the
  // store's busy time, and a few attempts ride out a long save of theirs.
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    try {
      SaveUserSettings(services_.settings, state_.session.identity, state_.session.Settings);
      return;
    } catch (const ControlError& error) {
      if (attempt < kAttempts) continue;
      ReportUnsavedSettings(error.what());
      return;
    } catch (const std::exception& error) {
      ReportUnsavedSettings(error.what());
      return;
    }
  }
}

void MainForm::ReportUnsavedSettings(const std::string& why) {
  const std::string text = "The settings could not be saved: " + why;
  face_.ShowError(text);
  LogActivity(text);
  // The page may be gone already: the host's console has it too.
  services_.host.Note(text);
}

void MainForm::ReportSettingsError(const std::exception& error) {
  // The store could not be read (locked, damaged): the control goes on with defaults and
  // says why on its face.
  face_.ShowError(error.what());
}

void MainForm::SetProviderID(std::string value) {
  state_.session.identity.provider_id = std::move(value);
  services_.container.PropertyChanged("ProviderID");
}

void MainForm::SetSubscriberID(std::string value) {
  state_.session.identity.subscriber_id = std::move(value);
  services_.container.PropertyChanged("SubscriberID");
}

void MainForm::SetUserID(std::string value) {
  state_.session.identity.user_id = std::move(value);
  services_.container.PropertyChanged("UserID");
}

void MainForm::SetURL(std::string value) {
  state_.session.identity.url = std::move(value);
  services_.container.PropertyChanged("URL");
}

ServerPorts MainForm::Ports() {
  return ServerPorts{services_.host, files_, services_.clock, services_.settings, transport_};
}

ReportRoadPorts MainForm::ReportRoad() {
  return ReportRoadPorts{*this,
                         services_.host,
                         files_,
                         transport_,
                         services_.settings,
                         state_.session,
                         state_.Point,
                         state_.Los.link,
                         state_.Scan,
                         services_.clock,
                         &services_.workstation.Answers(),
                         &services_.workstation.Notices(),
                         &services_.workstation.Journal()};
}

void MainForm::ShowServerError(std::string_view status, std::string_view error) {
  face_.ShowStatus(status);
  face_.lblStatus.SetForeColor(kColorRed);
  face_.ShowError(error);
}

void MainForm::ShowNote(std::string_view text, bool alarm) {
  face_.ShowError(text);
  if (!alarm) face_.lblError.SetForeColor(kColorBlack);
}

void MainForm::TakeBackNote(std::string_view text) {
  if (face_.lblError.Caption() == text) face_.lblError.SetVisible(false);
}

int MainForm::MailboxPollSeconds() const {
  return static_cast<int>(ScanCycle::kMailboxPollTicks * face_.ScanTimer.Interval() / 1000);
}

long MainForm::Hwnd() const {
  return services_.container.ControlWindow();
}

long MainForm::ContainerHwnd() const {
  return services_.container.ContainerWindow();
}

long MainForm::SetBrowserHwnd() {
  if (state_.BrowserHwnd == 0) {
    const Container& container = services_.container;
    long own = container.ControlWindow();
    state_.BrowserHwnd = own == 0 ? 0 : container.ParentWindow(container.ParentWindow(own));
  }
  return state_.BrowserHwnd;
}

bool MainForm::CloseBrowserWindow() {
  if (state_.BrowserHwnd < 1) return true;
  services_.host.CloseBrowserWindow();
  return true;
}

void MainForm::LogActivity(std::string_view message) {
  services_.workstation.Log().LogActivity(files_, state_.DebugMode, state_.session.InstallDir,
                                          message);
}

void MainForm::lblRevision_DblClick() {
  state_.DebugMode = !state_.DebugMode;
  ShowRevision();
}

void MainForm::lblHelp_Click() {
  services_.host.RaiseOpenNewWindow(state_.session.identity.url + "kavro3help/tarnwick/frame.html",
                                    "help", "");
}

void MainForm::btnContinue_Click() {
  state_.Scan.On(ScanEvent::kContinue);
  face_.ResumeScanning();
}

}  // namespace tarnwick
