// The Options dialog: where a user edits the options, chooses the LOS and the Point interface
// vendor, installs a catalogue LOS's package, and (with the rights) locks settings, sets the
// workstation defaults and exports the settings.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "los/point_environment.h"
#include "los/vendor_list.h"
#include "platform/process_start.h"
#include "server/product_list.h"
#include "server/session.h"
#include "settings/los_state.h"
#include "ui/controls.h"

namespace tarnwick {

// What the dialog hands to other parts of the program.
struct OptionsServices {
  // Starts the catalogue LOS's conversion setup program.
  ProgramStarter* programs = nullptr;
  // Writes the settings as a registry file (save dialog included); the Export Settings
  // button runs it after saving the settings. ExportSettings on the dialog's host and store
  // when empty.
  std::function<void()> export_settings;
  // Makes the desktop entry; OK runs it when "Create Shortcut on Desktop" is ticked.
  std::function<void()> create_shortcut;
};

// What the dialog works on, all owned by the control that opens it: the session (identity,
// settings, install folder), the LOS state it chooses and reloads, the Point installation
// whose templates it patches, the hosting page's folder (where catalogue LOS packages lie),
// the LOS list document, and what the control does once the dialog closes.
struct OptionsContext {
  Session& session;
  LosState& los;
  const PointEnvironment& point;
  const std::string& page_base_url;
  XmlDocument& los_list;
  // OK or Cancel closed the dialog: the control scans again.
  std::function<void()> closed;
};

// Which of the rights-dependent parts a user sees.
struct OptionsRightsView {
  bool prompt_for_card = false;  // chkOptions(2)
  bool lock_card = false;        // chkOptions(6)
  bool card_frame = false;       // FrameCreditCard
  bool set_defaults = false;     // cmdSetDefaults
  bool lock_settings = false;    // chkLockSettings
  bool export_settings = false;  // cmdExportSettings

  bool operator==(const OptionsRightsView&) const = default;
};
// The card settings show while the credit-card lock is off or to the provider's staff; the
// card lock only to the provider's staff; the workstation tools to the provider's staff and
// to supervisors.
OptionsRightsView OptionsRightsFor(const LoginRights& rights, bool card_lock);

// Shows the error that stopped a load of the LOS's link settings, if one did; returns
// whether the settings loaded complete.
bool ShowLosLoad(Host& host, const LosSettingsLoad& load);

// The timeout text as leaving the field leaves it: the absolute value of its number, "45"
// when that is below 1 or above 300.
std::string NormalizedTimeoutText(std::string_view text);

inline constexpr const char* kTimeoutFallbackText = "45";
inline constexpr const char* kInstallSpecificDriveCaption = "Install to Specific Drive";
inline constexpr const char* kOptionsHelpPath = "kavro3help/tarnwick/optionshelp.html";
inline constexpr const char* kNoWinpointItem = "<Could not find Winpoint.ini>";
inline constexpr int kOptionsCheckCount = 14;

class Options : public Form {
 public:
  // Everything given must outlive the dialog.
  Options(OptionsContext context, const ServerPorts& ports, OptionsServices services);

  // The handlers, named after their controls.
  void Form_Load();
  void Form_Activate();
  void cmdAdvanced_Click();
  void cmbLOS_Click();
  void btnGetLOSDownload_Click();
  void tmrValidateLOS_Timer();
  void btnPrelinkSetup_Click();
  void chkOptions_Click(int index);
  void txtTimeout_KeyPress(int& key_ascii);
  void txtTimeout_GotFocus();
  void txtTimeout_LostFocus();
  void OKButton_Click();
  void CancelButton_Click();
  void cmdSetDefaults_Click();
  void cmdExportSettings_Click();
  void Label1_Click();

  // Places each shown frame below the one before and sizes the advanced frame and the
  // dialog to what they show.
  void LayOut();
  // The install state of the selected catalogue LOS, given its release date: the download
  // button's caption and tooltip, and whether its conversion setup can run.
  void CheckInstallState(const std::string& release_date);

 private:
  void AddControls();
  void AddLosFrames();
  void AddGeneralFrame();
  void AddAdvancedFrame();
  void AddBottomFrames();
  void BindHandlers();
  void ShowSettings();
  // Greys out the settings the workstation's administrator locked.
  void ShowLocks();
  void ShowInstallDrive();
  void ShowVendors();
  void ShowRights();
  // The frames of the LOS selected: the Point frames or the catalogue LOS's setup.
  void ShowLosChoice();
  // Reads the controls into the user's settings.
  void Apply();
  // Saves the settings (and, when asked, the workstation defaults); false after reporting
  // a store that refused them.
  bool Save(bool user, bool defaults, const char* procedure);
  const LosProfile* SelectedLos() const;
  bool PointSelected() const;
  void Close();

  OptionsContext context_;
  Session& session_;
  ServerPorts ports_;
  OptionsServices services_;
  VendorList vendors_;
  // The product list of this opening, where OK looks up the default product chosen.
  ProductListAnswer products_;
  std::string setup_command_;  // the catalogue LOS's conversion setup, "" when none
  bool loaded_ = false;
  // The product list came and holds products: only then does Apply take the default product
  // from it.
  bool products_loaded_ = false;
  // The install folders at opening: Cancel puts them back.
  std::string install_dir_at_open_;
  std::string custom_dir_at_open_;

  std::array<CheckBox*, kOptionsCheckCount> chkOptions_{};
};

}  // namespace tarnwick
