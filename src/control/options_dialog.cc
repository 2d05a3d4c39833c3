// The Options dialog's opening, its rights rules, the timeout field, and its buttons: Apply,
// OK, Cancel, Set Defaults, Export Settings and the help link.
#include "control/options_dialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "los/point_templates.h"
#include "platform/file_primitives.h"
#include "server/los_list.h"
#include "server/product_list.h"
#include "settings/install_dialog.h"
#include "settings/reg_export.h"
#include "settings/setting_text.h"
#include "settings/workstation_settings.h"
#include "support/ascii_text.h"
#include "support/control_error.h"
#include "support/utf8_text.h"

namespace tarnwick {

namespace {

// The check boxes that edit a Boolean setting one to one. chkOptions(12) is among them;
// its caption and the install folder follow its own rules.
struct CheckSetting {
  int index;
  bool UserSettings::*setting;
  std::string_view name;
};
constexpr CheckSetting kCheckSettings[] = {
    {0, &UserSettings::IncludeZeroBalances, "IncludeZeroBalances"},
    {1, &UserSettings::PromptForProduct, "PromptForProduct"},
    {2, &UserSettings::PromptForCreditCard, "PromptForCreditCard"},
    {3, &UserSettings::AutoviewReports, "AutoviewReports"},
    {4, &UserSettings::UseNonIE, "UseNonIE"},
    {5, &UserSettings::AutoLogin, "AutoLogin"},
    {6, &UserSettings::FCC, "FCC"},
    {7, &UserSettings::AutoPrint, "AutoPrint"},
    {8, &UserSettings::UseCommonExportDir, "UseCommonExportDir"},
    {9, &UserSettings::UseLOSMaritialStatus, "UseLOSMaritialStatus"},
    {10, &UserSettings::CreateShortcut, "CreateShortcut"},
    {11, &UserSettings::UseAllAddAndEmp, "UseAllAddAndEmp"},
    {12, &UserSettings::UseCustomDir, "UseCustomDir"},
    {13, &UserSettings::AskRequestType, "AskRequestType"},
};
// The other controls that show a setting the workstation's administrator may lock.
struct SettingControl {
  std::string_view name;
  std::string_view control;
  int index;
};
constexpr SettingControl kSettingControls[] = {
    {"MailboxTimeout", "txtTimeout", kNoIndex},
    {"AlwaysUseJoint", "OptButton", 0},
    {"AlwaysUseJoint", "OptButton", 1},
    {"DefaultPointBRWDir", "txtPointDefaultBRWDir", kNoIndex},
    {"InterfaceFile", "cmbInterface", kNoIndex},
    {"LS", "chkLockSettings", kNoIndex},
};

int CheckValue(bool on) {
  return on ? kChecked : kUnchecked;
}

}  // namespace

// The card check box and its frame show when the card lock is off or the user has provider rights;
// the lock itself needs provider rights; the three workstation tools need provider or supervisor
// rights. For example, a supervisor without provider rights, with the lock on, gets no card
// settings at all but does get Set Defaults, Lock User Settings and Export Settings.
OptionsRightsView OptionsRightsFor(const LoginRights& rights, bool card_lock) {
  const bool provider = rights.ProviderRights;
  const bool tools = provider || rights.SupervisorRights;
  return OptionsRightsView{.prompt_for_card = !card_lock || provider,
                           .lock_card = provider,
                           .card_frame = !card_lock || provider,
                           .set_defaults = tools,
                           .lock_settings = tools,
                           .export_settings = tools};
}

// Typing lets only digits in, so a minus sign or a fraction arrives only by pasting. Example:
// "-30" becomes "30"; "0" or "500" becomes "45"; "12.5" stays "12.5", because the value is
// formatted with the shortest text that holds it.
std::string NormalizedTimeoutText(std::string_view text) {
  double value = 0;
  try {
    value = std::fabs(LeadingNumber(text));
  } catch (const ControlError&) {
    return kTimeoutFallbackText;  // too large for any number
  }
  if (value < 1 || value > 300) return kTimeoutFallbackText;
  return fmt::format("{}", value);
}

// Each chkOptions box gets its own lambda, capturing its index by value, so a single handler
// serves all fourteen boxes.
void Options::BindHandlers() {
  OnLoad([this] { Form_Load(); });
  OnActivate([this] { Form_Activate(); });
  // The validation timer is stopped on unload so it cannot fire on a dialog that is gone.
  OnUnload([this](int&) { Get<Timer>("tmrValidateLOS").SetEnabled(false); });
  Get<Button>("cmdAdvanced").OnClick([this] { cmdAdvanced_Click(); });
  Get<ComboBox>("cmbLOS").OnClick([this] { cmbLOS_Click(); });
  Get<Button>("btnGetLOSDownload").OnClick([this] { btnGetLOSDownload_Click(); });
  Get<Timer>("tmrValidateLOS").OnTimer([this] { tmrValidateLOS_Timer(); });
  Get<Button>("btnPrelinkSetup").OnClick([this] { btnPrelinkSetup_Click(); });
  for (int index = 0; index < kOptionsCheckCount; ++index) {
    chkOptions_[static_cast<size_t>(index)]->OnClick([this, index] { chkOptions_Click(index); });
  }
  auto& timeout = Get<TextBox>("txtTimeout");
  timeout.OnKeyPress([this](int& key) { txtTimeout_KeyPress(key); });
  timeout.OnGotFocus([this] { txtTimeout_GotFocus(); });
  timeout.OnLostFocus([this] { txtTimeout_LostFocus(); });
  Get<Button>("OKButton").OnClick([this] { OKButton_Click(); });
  Get<Button>("CancelButton").OnClick([this] { CancelButton_Click(); });
  // The close box goes through Cancel, so the install folders changed by the drive check box are
  // put back just as they are for the Cancel button.
  OnCloseBox([this] { CancelButton_Click(); });
  Get<Button>("cmdSetDefaults").OnClick([this] { cmdSetDefaults_Click(); });
  Get<Button>("cmdExportSettings").OnClick([this] { cmdExportSettings_Click(); });
  Get<Label>("Label1").OnClick([this] { Label1_Click(); });
}

void Options::Form_Load() {
  // loaded_ stays false while the controls are filled. Setting chkOptions(12)'s value runs its
  // click handler, and that handler does nothing until loaded_ is true, so filling the box does
  // not open the install-folder dialog.
  loaded_ = false;
  install_dir_at_open_ = session_.InstallDir;
  custom_dir_at_open_ = session_.Settings.InstallDir;
  auto& help = Get<Label>("Label1");
  help.SetMousePointer(kPointerCustom);
  help.SetMouseIcon("HAND_CURSOR");

  // The product list and the LOS catalogue come fresh from the server on every opening; a
  // server out of reach (or an answer that is no product list) leaves the product list empty,
  // the stored default product as it is, and the other options usable.
  products_loaded_ = false;
  // A product list that could not be read and a load that threw are both gathered into one error,
  // so a single report covers either failure.
  std::optional<ControlError> failure;
  try {
    products_ = LoadProductList(Get<ComboBox>("cmbOptions"), session_, ports_);
    if (!products_.readable) {
      failure.emplace(products_.parse_error, products_.parse_reason, kProductListXmlPath);
    } else {
      products_loaded_ = !products_.products.empty();
    }
  } catch (const ControlError& error) {
    products_ = {};
    failure = error;
  }
  if (failure) {
    Get<ComboBox>("cmbOptions").Clear();
    ports_.host.MsgBox(FormatErrorReport(*failure, "LoadProductList", "Form_Load") +
                           "\r\nThe product list could not be loaded; the default product "
                           "cannot be changed until the server can be reached.",
                       kVbExclamation, kErrorReportTitle);
  }
  auto& los = Get<ComboBox>("cmbLOS");
  LoadLosList(ports_.transport, context_.page_base_url, context_.los_list, session_.Settings.LOS,
              los, context_.los.catalogue, ports_.host);
  // A long description widens the list; the download button stays beside it.
  los.SetWidth(std::min<long>(los.Width(), 5400));

  ShowSettings();
  ShowInstallDrive();
  ShowVendors();
  ShowRights();
  loaded_ = true;
  // Runs the request-type rule once for the shown value: the joint choices and the marital-status
  // box are enabled or greyed to match, and then locked settings are greyed again.
  chkOptions_Click(13);
  ShowLosChoice();
}

void Options::ShowSettings() {
  const UserSettings& settings = session_.Settings;
  Get<TextBox>("txtTimeout").SetText(std::to_string(settings.MailboxTimeout));
  // kCheckSettings covers all fourteen boxes, so every box shows its stored value, including
  // chkOptions(12). ShowInstallDrive then overrides that box.
  for (const CheckSetting& check : kCheckSettings) {
    chkOptions_[static_cast<size_t>(check.index)]->SetValue(CheckValue(settings.*check.setting));
  }
  Get<OptionButton>("OptButton", 1).SetValue(settings.AlwaysUseJoint);
  Get<OptionButton>("OptButton", 0).SetValue(!settings.AlwaysUseJoint);
  Get<TextBox>("txtPointDefaultBRWDir").SetText(settings.DefaultPointBRWDir);
  Get<CheckBox>("chkLockSettings").SetValue(CheckValue(settings.LS));
  ShowLocks();
}

void Options::ShowLocks() {
  const std::vector<std::string> locked = LockedSettingNames();
  // A setting counts as locked when its name matches an entry exactly.
  const auto is_locked = [&locked](std::string_view name) {
    return std::find(locked.begin(), locked.end(), name) != locked.end();
  };
  // Greyed out, whatever else would enable them: the person sees at once what they cannot
  // change here.
  for (const CheckSetting& check : kCheckSettings) {
    if (is_locked(check.name)) chkOptions_[static_cast<size_t>(check.index)]->SetEnabled(false);
  }
  // AlwaysUseJoint is listed once for each option button, so a lock greys both of them.
  for (const SettingControl& shown : kSettingControls) {
    if (is_locked(shown.name)) Get<Control>(shown.control, shown.index).SetEnabled(false);
  }
}

void Options::ShowInstallDrive() {
  CheckBox& drive = *chkOptions_[12];
  // A custom install folder made only of spaces counts as none. The caption then shows the first
  // two characters of the install folder, e.g. "D:" from "D:\Tarnwick".
  if (!TrimSpaces(session_.Settings.InstallDir).empty()) {
    drive.SetValue(CheckValue(session_.Settings.UseCustomDir));
    drive.SetCaption(std::string(kInstallSpecificDriveCaption) + " (" +
                     session_.InstallDir.substr(0, 2) + ")");
  } else {
    drive.SetValue(kUnchecked);
  }
}

void Options::ShowVendors() {
  auto& list = Get<ComboBox>("cmbInterface");
  list.Clear();
  // vendors_ is reset, so Apply's index lookup always matches the list shown now. With no Point
  // installation the list holds only the placeholder item and vendors_.files stays empty, so Apply
  // stores an empty interface file.
  vendors_ = {};
  if (!context_.point.PointInstalled) {
    list.AddItem(kNoWinpointItem);
    list.SetListIndex(0);
  } else {
    vendors_ = LoadVendorList(ports_.files, context_.point.PointCreditDir,
                              session_.Settings.InterfaceFile, session_.identity.provider_id);
    for (const std::string& name : vendors_.names) list.AddItem(name);
    list.SetListIndex(vendors_.selected);
  }
  Get<Frame>("frameInterface").SetVisible(true);
}

void Options::ShowRights() {
  // The FCC setting is what this function treats as the credit-card lock.
  const OptionsRightsView view = OptionsRightsFor(session_.Rights, session_.Settings.FCC);
  chkOptions_[2]->SetVisible(view.prompt_for_card);
  chkOptions_[6]->SetVisible(view.lock_card);
  Get<Frame>("FrameCreditCard").SetVisible(view.card_frame);
  Get<Button>("cmdSetDefaults").SetVisible(view.set_defaults);
  Get<CheckBox>("chkLockSettings").SetVisible(view.lock_settings);
  Get<Button>("cmdExportSettings").SetVisible(view.export_settings);
}

void Options::Form_Activate() {
  LayOut();
}

void Options::cmdAdvanced_Click() {
  auto& advanced = Get<Button>("cmdAdvanced");
  // A caption ending in ">>" means the frame is hidden, so this click shows it; the frames are
  // then stacked again around its new size.
  const bool show = advanced.Caption().ends_with(">>");
  advanced.SetCaption(show ? "Advanced <<" : "Advanced >>");
  Get<Frame>("FrameAdvanced").SetVisible(show);
  LayOut();
}

void Options::chkOptions_Click(int index) {
  // After enabling or greying the joint choices, ShowLocks runs again, because a locked control
  // must stay greyed even when the request-type rule would enable it.
  if (index == 13) {
    // Asking for the request type each time leaves nothing to choose in advance.
    const bool choose = !chkOptions_[13]->Checked();
    Get<OptionButton>("OptButton", 0).SetEnabled(choose);
    Get<OptionButton>("OptButton", 1).SetEnabled(choose);
    chkOptions_[9]->SetEnabled(choose);
    ShowLocks();
    return;
  }
  // Only a user's click on the drive box, after loading, changes folders.
  if (index != 12 || !loaded_) return;
  CheckBox& drive = *chkOptions_[12];
  // The caption is reset first, so the drive suffix is never appended twice.
  drive.SetCaption(kInstallSpecificDriveCaption);
  if (drive.Checked()) {
    frmInstall dialog(ports_.host, ports_.files, session_.InstallDir, session_.Settings.InstallDir);
    ports_.host.ShowModal(dialog);
    // The modal install dialog is given the session's folders. A custom folder that is still empty
    // once it closes means no folder was chosen.
    if (!session_.Settings.InstallDir.empty()) {
      drive.SetCaption(drive.Caption() + " (" + session_.InstallDir.substr(0, 2) + ")");
    } else {
      drive.SetValue(kUnchecked);  // runs this handler again: back to the default folder
    }
  } else {
    session_.Settings.InstallDir.clear();
    session_.InstallDir = kDefaultInstallDir;
  }
}

void Options::txtTimeout_KeyPress(int& key_ascii) {
  // Only digits and Backspace keep their key code; any other key is turned into 0.
  if (key_ascii != kKeyBackspace && (key_ascii < '0' || key_ascii > '9')) key_ascii = 0;
}

void Options::txtTimeout_GotFocus() {
  // The number is typed afresh: what the field holds is selected, so the first digit
  // replaces it.
  auto& timeout = Get<TextBox>("txtTimeout");
  timeout.SetSelStart(0);
  // The length is counted in characters of the UTF-8 text, not in bytes.
  timeout.SetSelLength(static_cast<int>(Utf8Length(timeout.Text())));
}

void Options::txtTimeout_LostFocus() {
  auto& timeout = Get<TextBox>("txtTimeout");
  timeout.SetText(NormalizedTimeoutText(timeout.Text()));
}

void Options::Apply() {
  UserSettings& settings = session_.Settings;
  // With no product list there was no choice to make: the stored default stands.
  if (products_loaded_) {
    settings.DefaultProductID =
        ProductIdByDescription(products_, Get<ComboBox>("cmbOptions").Text());
  }
  for (const CheckSetting& check : kCheckSettings) {
    settings.*check.setting = chkOptions_[static_cast<size_t>(check.index)]->Checked();
  }
  settings.AlwaysUseJoint = Get<OptionButton>("OptButton", 1).Value();
  settings.LS = Get<CheckBox>("chkLockSettings").Checked();
  // A timeout pasted in or never left is held to the same range as a typed one.
  txtTimeout_LostFocus();
  // Running the lost-focus rule first means this always reads a number between 1 and 300 or the
  // fallback "45".
  settings.MailboxTimeout = RoundToInteger16(LeadingNumber(Get<TextBox>("txtTimeout").Text()));
  settings.DefaultPointBRWDir = Get<TextBox>("txtPointDefaultBRWDir").Text();
  // A list index of -1 (nothing selected) or one past the list of files gives an empty interface
  // file.
  const int vendor = Get<ComboBox>("cmbInterface").ListIndex();
  settings.InterfaceFile = vendor >= 0 && static_cast<size_t>(vendor) < vendors_.files.size()
                               ? vendors_.files[static_cast<size_t>(vendor)]
                               : "";
  if (const LosProfile* los = SelectedLos()) {
    settings.LOS = los->name;
    settings.LOSDescription = Get<ComboBox>("cmbLOS").Text();
  }
}

// User settings are written before workstation defaults. If the user save throws, the defaults are
// not attempted. The callers stop at false and leave the dialog open so the button can be pressed
// again.
bool Options::Save(bool user, bool defaults, const char* procedure) {
  try {
    if (user) SaveUserSettings(ports_.store, session_.identity, session_.Settings);
    if (defaults) SaveWorkstationDefaults(ports_.store, session_.Settings);
    return true;
  } catch (const ControlError& error) {
    ports_.host.MsgBox(FormatErrorReport(error, "SaveSettings", procedure) +
                           "\r\nThe settings were not saved. Check that the settings file can "
                           "be written and press the button again.",
                       kVbCritical, kErrorReportTitle);
    return false;
  }
}

void Options::OKButton_Click() {
  Apply();
  // What the workstation's administrator locked goes back as it was, and the person is told.
  const std::vector<std::string> locked = RestoreLockedSettings(session_.Settings);
  if (!locked.empty()) {
    ShowSettings();
    std::string names;
    for (const std::string& name : locked) names += (names.empty() ? "" : "\", \"") + name;
    ports_.host.MsgBox(LockedSettingText(names, WorkstationSettingsFile()), kVbExclamation,
                       "Set by the Workstation");
    return;
  }
  // Only user settings are saved here. The export folder, shortcut and interface steps run only
  // after a successful save.
  if (!Save(true, false, "OKButton_Click")) return;

  const SessionIdentity& identity = session_.identity;
  const std::string folder =
      PointExportFolder(session_.InstallDir, identity.provider_id, identity.user_id,
                        session_.Settings.UseCommonExportDir);
  context_.los.link.ExportFolder = folder;
  if (!EnsureDirectory(ports_.files, folder, true))
    ports_.host.MsgBox("Can't Create Directory " + folder);
  if (session_.Settings.CreateShortcut && services_.create_shortcut) services_.create_shortcut();

  // A hidden vendor frame means no Point interface is needed. The LOS link settings are reloaded
  // and the dialog closes whatever that load reports. In each other branch a problem leaves the
  // dialog open, and it closes only when patching the interface files succeeds.
  if (!Get<Frame>("frameInterface").Visible()) {
    ShowLosLoad(ports_.host, ReloadLosLink(ports_.files, session_.InstallDir, context_.los));
    Close();
  } else if (!context_.point.Refused.empty()) {
    ports_.host.MsgBox(context_.point.Refused, kVbCritical);
  } else if (!context_.point.PointInstalled) {
    ports_.host.MsgBox(
        "Unable to find the winpoint.ini file. The Tarnwick will not function correctly with "
        "Point 3.6c or higher.\r\nHit Ok to continue");
  } else if (Get<ComboBox>("cmbInterface").Text().empty()) {
    ports_.host.MsgBox("Please select a Point Interface Vendor From the list.");
  } else {
    const ShowLosMessage show = [this](const std::string& text, const std::string& title,
                                       LosMessageIcon icon) {
      // Maps the patcher's icon onto a message-box style; any icon other than critical or
      // exclamation shows a plain OK box.
      const int flags = icon == LosMessageIcon::kCritical      ? kVbCritical
                        : icon == LosMessageIcon::kExclamation ? kVbExclamation
                                                               : kVbOkOnly;
      ports_.host.MsgBox(text, flags, title);
    };
    if (PatchInterfaceFiles(ports_.files, context_.point, session_.Settings.InterfaceFile,
                            identity.url, context_.los.link.ExportFolder, show)) {
      Close();
    }
  }
}

void Options::Close() {
  // The control's closed callback runs before the form unloads, so the control scans again for
  // every close that goes through here.
  if (context_.closed) context_.closed();
  Unload();
}

void Options::CancelButton_Click() {
  // The drive choice changed the install folders at once; leaving without OK puts them back.
  session_.InstallDir = install_dir_at_open_;
  session_.Settings.InstallDir = custom_dir_at_open_;
  // The restored install folder is made to exist again, because the drive choice may have moved
  // the session to another folder.
  EnsureDirectory(ports_.files, session_.InstallDir, true);
  Close();
}

void Options::cmdSetDefaults_Click() {
  const std::string question =
      std::string(
          "This will save your current settings and set defaults for all users on this "
          "workstation.") +
      " These defaults will be overridden by any options set under a User's Login.  Do you want" +
      " to save these settings as defaults?";
  if (ports_.host.MsgBox(question, kVbYesNo | kVbQuestion) != kVbYes) {
    ports_.host.MsgBox("Defaults NOT set", kVbInformation);
    return;
  }
  // Only the workstation defaults are written here; the user's own settings are not saved by this
  // button.
  Apply();
  if (!Save(false, true, "cmdSetDefaults_Click")) return;
  ports_.host.MsgBox("Defaults set and will take affect after the next login", kVbInformation);
}

void Options::cmdExportSettings_Click() {
  Apply();
  if (!Save(true, false, "cmdExportSettings_Click")) return;
  // Declining the all-users question still goes on to the export. Only a failed defaults save
  // stops it.
  if (ports_.host.MsgBox("Do you want the current settings to be the default for ALL USERS",
                         kVbYesNo | kVbQuestion) == kVbYes &&
      !Save(false, true, "cmdExportSettings_Click")) {
    return;
  }
  // The injected exporter wins; the built-in ExportSettings runs only when none was given.
  if (services_.export_settings) {
    services_.export_settings();
  } else {
    ExportSettings(ports_.host, ports_.files, ports_.store);
  }
}

void Options::Label1_Click() {
  const LosProfile* los = SelectedLos();
  const std::string page =
      los != nullptr && !los->helpurl.empty() ? los->helpurl : kOptionsHelpPath;
  (void)ports_.host.ShellOpen(session_.identity.url + page);
}

}  // namespace tarnwick
