// MainForm: the control itself. Its face (status, error and order panel, links), the state
// it keeps for its life, its public properties, and its lifecycle: creation, reading the
// page's properties, writing them back, teardown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/activity_log.h"
#include "control/card_entry.h"
#include "control/container.h"
#include "control/control_state.h"
#include "control/main_face.h"
#include "control/options_dialog.h"
#include "control/order_journal.h"
#include "control/property_bag.h"
#include "control/report_road.h"
#include "control/workstation.h"
#include "platform/http_client.h"
#include "platform/process_start.h"
#include "platform/settled_file.h"
#include "platform/wall_clock.h"
#include "server/session.h"
#include "server/transport.h"
#include "settings/settings_store.h"
#include "support/xml_document.h"
#include "ui/controls.h"
#include "ui/host.h"

namespace tarnwick {

// What a control instance is given by whoever creates it.
struct ControlServices {
  Host& host;
  Container& container;
  const WallClock& clock;
  SettingsStore& settings;
  HttpClient& http;
  // The drive map and the activity log the controls of the agent share.
  Workstation& workstation;
};

class MainForm : public Form, private ReportFace {
 public:
  explicit MainForm(ControlServices services);
  ~MainForm() override;

  // Lifecycle, in the order the container calls it.
  void UserControl_Initialize();
  void UserControl_InitProperties();
  void UserControl_ReadProperties(const PropertyBag& bag);
  void UserControl_WriteProperties(PropertyBag& bag) const;
  void UserControl_Terminate();

  // What runs at the end of reading the properties: the start-up sequence (RunStartup)
  // unless replaced, e.g. by tests of the property reading alone.
  void OnStartup(std::function<void(MainForm&)> startup) { startup_ = std::move(startup); }
  // The start-up sequence (startup.cc): record the browser window, make sure the install
  // folder exists, log in (silently, then through the login dialog), prepare the LOS side
  // (the scan cycle scans when that succeeded), and set up the setup link.
  void RunStartup();

  // Public properties: a let stores the value and tells the container.
  const std::string& ProviderID() const { return state_.session.identity.provider_id; }
  const std::string& SubscriberID() const { return state_.session.identity.subscriber_id; }
  const std::string& UserID() const { return state_.session.identity.user_id; }
  const std::string& URL() const { return state_.session.identity.url; }
  void SetProviderID(std::string value);
  void SetSubscriberID(std::string value);
  void SetUserID(std::string value);
  void SetURL(std::string value);
  long Hwnd() const;
  long ContainerHwnd() const;

  // Finds and records the hosting browser window: two levels up from the control's own.
  long SetBrowserHwnd();
  // Closes the hosting browser window when one was recorded; always True.
  bool CloseBrowserWindow();

  // Writes a line to the activity log (only in debug mode).
  void LogActivity(std::string_view message);

  // Handlers of the face.
  void lblRevision_DblClick();
  void lblHelp_Click();
  void btnContinue_Click();
  void Command1_Click() {}
  void lblSetup_Click();
  // The History window (history_link.cc): today's orders of the workstation's history.
  void lblHistory_Click();
  // Prints a report of the history again; whoever gives the control its print window
  // installs it. Until then the History window offers no printing.
  void OnPrintAgain(std::function<void(const OrderSummary&)> print) {
    print_again_ = std::move(print);
  }

  // The Options dialog, shown modally after a setup login with the rights to it.
  void ShowOptions();
  // What the Options dialog hands on: the program starter of its conversion setup (a plain
  // process start without wine unless given), the settings export and the desktop entry.
  void SetOptionsServices(OptionsServices services) { options_services_ = std::move(services); }

  // The scan cycle: one tick of ScanTimer (scan_cycle.cc).
  void ScanTimer_Timer();
  // The X12 LOS's prelink program, which an X12 tick runs before it looks for an order.
  // Whoever starts programs for the control installs it; until then no prelink runs.
  void OnPrelink(std::function<void(MainForm&)> prelink) { prelink_ = std::move(prelink); }
  // The mailbox download a tick runs every fifth tick or while the mailbox has more. The
  // reports work installs it; until then the tick's call does nothing.
  void OnMailboxCheck(std::function<void(MainForm&)> check) { mailbox_check_ = std::move(check); }

  // The order panel (order_panel.cc).
  void FillCardTypes();
  // What a tick that found an order does first: the card fields made ready for the panel.
  void PrepareOrderPanel(bool x12);
  void LayoutOrderPanel();
  void HideOrderPanel();
  void cmbProducts_Click();
  void chkUseCreditCard_Click();
  void txtCCAcount_KeyPress(int& key_ascii);
  void txtCCAcount_Change();
  void txtCCName_Change();
  void btnSubmit_Click();

  // Reads the Point export file and sends its order or puts it on the order panel
  // (point_order.cc).
  void LoadPointExport();
  // Reads the X12 order file the tick found (a Windows path) and sends its order or puts it
  // on the order panel (x12_order.cc). The file is held as <name>.taken until the server
  // accepted its order, and set aside as <name>.failed when it was not sent.
  void LoadX12Order(const std::string& file_path);
  // Sends the held order's request and shows the server's verdict (submit_request.cc). A
  // transport failure propagates with nothing changed: the export file and the request stay.
  // Once the server answered, the answer decides: a failure to log it is shown as such.
  void SubmitRequest();
  // Leaves the held order unsent (the page closes, Setup is used): an X12 order's file gets
  // its own name back, and the order file's claim goes.
  void GiveBackOrder();
  // Sets the held X12 order's file aside as not sent (<name>.failed) and returns the name it
  // is kept under.
  std::string SetAsideHeldOrder();
  // Gives order files held by a control that died (<name>.taken, claimed by nobody) their
  // own names back, so that a tick takes them up again.
  void ReclaimAbandonedOrders(const std::string& folder);

  // The ports the server exchanges work through.
  ServerPorts Ports();
  // What the report road (the mailbox download, an X12 LOS's programs) reaches of the
  // control.
  ReportRoadPorts ReportRoad();
  // The files of the drive map as this control writes them: confined to its install folder
  // once start-up has found it.
  const HostFiles& Files() const { return files_; }

  // The welcome line of the status label.
  static constexpr const char* kWelcomeText =
      "Welcome to Tarnwick: your link to the credit provider's reporting service.";

 private:
  void BindHandlers();
  void FillExpiryLists();
  void FillDefaultCardTypes();
  void PointTick();
  void X12Tick();
  // Claims the order file a tick found ready (`name` in the Windows folder `folder`) if it is
  // still the one `watch` saw settle; false when another control of the workstation holds it
  // or it changed since.
  bool ClaimOrderFile(SettledFileWatch& watch, const std::string& folder, const std::string& name);
  // The mailbox download of a tick.
  void CheckMailbox() {
    if (mailbox_check_) mailbox_check_(*this);
  }
  // The order history (journal_steps.cc): an order taken up from the LOS gets its id and
  // its first step; each later step of the held order is written with what the order is.
  void TakeUpOrder(std::string borrower, std::string los_key, const std::string& file);
  void RecordOrderStep(JournalRow row);
  // Reports an error that ended a tick or a handler, in the control's common form.
  void ReportError(const std::exception& error, const std::string& step,
                   const std::string& procedure);
  void ShowRevision();
  void ReportSettingsError(const std::exception& error);
  // Saves the user's settings as the control closes; a failure, after a few attempts, is
  // shown in lblError, written to the activity log and noted to the host.
  void SaveSettingsAtClose();
  void ReportUnsavedSettings(const std::string& why);

  // Start-up's steps (startup.cc).
  // Install folder check: false when the folder cannot be made and start-up must stop.
  bool EnsureInstallDir();
  // The folder chosen in the drive dialog, kept for the next start: without it a
  // workstation whose default drive is missing would ask again every time.
  void SaveInstallDirChoice();
  // Names, once, the stored settings that could not be read and gave way to their defaults.
  void ReportUnreadableSettings(const std::vector<std::string>& names);
  // The last login is recorded; a store that refuses it is reported and start-up goes on.
  void RecordLastLogin();
  // The preparation after a login: settings reloaded, product file refreshed, Point
  // templates written or the LOS's link settings loaded.
  void PrepareLosAfterLogin();
  // The setup link's state from the settings lock.
  void SetupLinkFromLock();

  // The report road's view of the face.
  void ShowStatus(std::string_view text) override { face_.ShowStatus(text); }
  void ShowServerError(std::string_view status, std::string_view error) override;
  void OfferContinue() override { face_.btnContinue.SetVisible(true); }
  void CloseWindow() override { CloseBrowserWindow(); }
  void ShowProgramStep(std::string_view text) override {
    face_.order.lblDescription.SetCaption(std::string(text));
  }
  void ShowNote(std::string_view text, bool alarm) override;
  void TakeBackNote(std::string_view text) override;
  int MailboxPollSeconds() const override;
  void Log(std::string_view line) override { LogActivity(line); }
  bool Logging() const override { return state_.DebugMode; }
  EventLoop* AttachedLoop() const override { return Loop(); }

  // Tests reach the state and the face through this seam alone.
  friend struct MainFormTestAccess;

  MainFace face_;
  ControlServices services_;
  HostFiles files_;
  ControlState state_;
  ServerTransport transport_;
  XmlDocument los_list_document_;
  std::function<void(MainForm&)> startup_;
  std::function<void(MainForm&)> prelink_;
  std::function<void(MainForm&)> mailbox_check_;
  std::function<void(const OrderSummary&)> print_again_;
  SettledFileWatch export_watch_{files_};
  SettledFileWatch x12_watch_{files_};
  CardNumberReformatter card_reformatter_;
  OptionsServices options_services_;
  PosixProgramStarter own_programs_{files_, services_.workstation.Reaper()};
};

}  // namespace tarnwick
