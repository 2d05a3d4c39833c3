// The order road against the sandbox provider: the scan cycle finds Point's export file, the
// order goes out at once or through the order panel, and the server's verdict shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "control/order_road_fixture.h"
#include "platform/host_fs.h"
#include "platform/settings_backend.h"
#include "server/submit_answer.h"
#include "testing/main_form_access.h"
#include "testing/recording_notifier.h"
#include "ui/user_event.h"

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::PointRecord;

class OrderRoad : public testing::OrderRoadTest {};

// The sandbox provider, with something that happens the moment it has answered an order.
class AfterSubmit : public HttpClient {
 public:
  HttpClientResponse Send(const HttpClientRequest& request) override {
    HttpClientResponse response = real_->Send(request);
    if (request.url.ends_with(kSubmitPath) && then) then();
    return response;
  }
  std::function<void()> then;

 private:
  std::unique_ptr<HttpClient> real_ = MakeCurlHttpClient();
};

TEST_F(OrderRoad, AutomaticOrManualByTheUsersOptions) {
  struct Case {
    const char* label;
    bool prompt_product;
    bool prompt_card;
    bool ask_request_type;
    std::string co_last_name;
    bool automatic;
  };
  const Case cases[] = {
      {"all prompts off", false, false, false, "", true},
      {"co-borrower of the same name", false, false, true, "smith jr", true},
      {"names differ, not asked", false, false, false, "Jones", true},
      {"names differ, asked", false, false, true, "Jones", false},
      {"product asked", true, false, false, "", false},
      {"card asked", false, true, false, "", false},
  };
  MainForm& control = LoggedIn();
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Settings().PromptForProduct = c.prompt_product;
    Settings().PromptForCreditCard = c.prompt_card;
    Settings().AskRequestType = c.ask_request_type;
    Settings().DefaultProductID = "101";
    DropExport(PointRecord("Smith", c.co_last_name));
    Tick();
    if (c.automatic) ++sent;
    ASSERT_EQ(Orders().size(), sent);
    EXPECT_EQ(ExportThere(), !c.automatic);
    EXPECT_EQ(testing::StateOf(control).Scan.Ready(), c.automatic);
    EXPECT_EQ(Panel().btnSubmit.Visible(), !c.automatic);
    EXPECT_EQ(testing::StateOf(control).Scan.PendingOrders().size(), sent);
    if (c.automatic) {
      EXPECT_EQ(Status(), kSubmitAcceptedText);
      EXPECT_EQ(Orders().back().product_id, "101");
      EXPECT_EQ(Orders().back().order_key, "C:\\POINT\\BORROWER\\SMITH.BRW");
    } else {
      EXPECT_EQ(Panel().lblDescription.Caption(), "File: John Smith 1001");
      // Leave the order: the file goes, scanning resumes.
      control.HideOrderPanel();
      std::filesystem::remove(*sandbox_.Files().ToHost(
          testing::StateOf(control).Los.link.ExportFolder + "TELMARO.EXP"));
      control.btnContinue_Click();
    }
  }
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

// What the status line and the mailbox see over ticks: one full stop per tick, a poll every
// fifth, none in a tick that put an order on screen.
TEST_F(OrderRoad, ScanCountersAndMailboxPolls) {
  MainForm& control = LoggedIn();
  Tick();
  EXPECT_EQ(Status(), "Scanning for Exports and Mailbox Reports .");
  EXPECT_EQ(mailbox_checks_, 0);
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(Status(), "Scanning for Exports and Mailbox Reports .....");
  EXPECT_EQ(mailbox_checks_, 1);

  Settings().PromptForProduct = true;
  DropExport(PointRecord("Smith"));
  for (int i = 0; i < 4; ++i) Tick();  // the first finds the order, the others do nothing
  EXPECT_EQ(mailbox_checks_, 1);
  EXPECT_FALSE(testing::StateOf(control).Scan.Ready());
  EXPECT_EQ(testing::StateOf(control).Scan.Ticks(), 0);
  EXPECT_EQ(Status(), "Please Select a Product:");

  // Scanning stopped: ticks change nothing.
  Tick();
  EXPECT_EQ(Status(), "Please Select a Product:");
  EXPECT_EQ(mailbox_checks_, 1);

  // An order sent at once leaves the count at 0, so the same tick polls.
  control.HideOrderPanel();
  control.btnContinue_Click();
  Settings().PromptForProduct = false;
  Settings().DefaultProductID = "101";
  Tick();
  EXPECT_EQ(Orders().size(), 1u);
  EXPECT_EQ(mailbox_checks_, 2);
}

TEST_F(OrderRoad, NothingHappensBeforeLogin) {
  MainForm& control = MakeControl(false);
  testing::StateOf(control).session.Settings.LOS = "point36";
  std::string before = testing::FaceOf(control).lblStatus.Caption();
  control.ScanTimer_Timer();
  EXPECT_EQ(testing::FaceOf(control).lblStatus.Caption(), before);
  EXPECT_EQ(testing::StateOf(control).Scan.Ticks(), 0);
}

TEST_F(OrderRoad, CardTypedIntoThePanelIsGroupedCheckedAndSentScrambled) {
  MainForm& control = LoggedIn();
  Settings().PromptForProduct = true;
  Settings().PromptForCreditCard = true;
  DropExport(PointRecord("Smith"));
  Tick();
  ASSERT_TRUE(Panel().frmCC.Visible());
  ASSERT_TRUE(Panel().cmbProducts.Visible());
  // Stacked 100 twips apart in their order.
  EXPECT_EQ(Panel().cmbProducts.Top(),
            Panel().lblDescription.Top() + Panel().lblDescription.Height() + 100);
  EXPECT_EQ(Panel().chkUseCreditCard.Top(),
            Panel().cmbProducts.Top() + Panel().cmbProducts.Height() + 100);
  EXPECT_EQ(Panel().frmCC.Top(),
            Panel().chkUseCreditCard.Top() + Panel().chkUseCreditCard.Height() + 100);

  // A product that must be paid by card: the card panel without the box that would hide it.
  int rescore = -1;
  for (int i = 0; i < Panel().cmbProducts.ListCount(); ++i) {
    if (Panel().cmbProducts.List(i) == "Rapid Rescore") rescore = i;
  }
  ASSERT_GE(rescore, 0);
  Perform(UserEvent::Select("cmbProducts", rescore));
  EXPECT_TRUE(testing::StateOf(control).Order.CardRequired);
  EXPECT_FALSE(Panel().chkUseCreditCard.Visible());
  EXPECT_TRUE(Panel().frmCC.Visible());

  struct Typing {
    const char* keys;
    const char* shown;
    const char* type;
  };
  const Typing typings[] = {
      {"4111111111111111", "4111-1111-1111-1111", "Visa"},
      {"378282246310005", "3782-822463-10005", "American Express"},
      {"5a5-5 5.5x5", "5555-55", "Mastercard"},
      {"60110000000000049", "6011-0000-0000-0004", "Discover"},
  };
  for (const Typing& t : typings) {
    SCOPED_TRACE(t.keys);
    Type("txtCCAcount", t.keys);
    EXPECT_EQ(Panel().txtCCAcount.Text(), t.shown);
    EXPECT_EQ(Panel().cmbCCCardType.Text(), t.type);
    EXPECT_TRUE(Panel().btnSubmit.Enabled());
    Perform(UserEvent::Change("txtCCAcount", ""));
    EXPECT_EQ(Panel().txtCCAcount.BackColor(), kColorYellow);
    EXPECT_FALSE(Panel().btnSubmit.Enabled());
  }
  Type("txtCCAcount", "60110000000000049");
  // Backspace always works; pasted blanks and hyphens are dropped.
  Perform(UserEvent::KeyPress("txtCCAcount", kKeyBackspace));
  EXPECT_EQ(Panel().txtCCAcount.Text(), "6011-0000-0000-000");
  Perform(UserEvent::Change("txtCCAcount", "4111 1111-1111 1112"));
  EXPECT_EQ(Panel().txtCCAcount.Text(), "4111-1111-1111-1112");

  // A wrong number, an empty name or both: the label of each wrong field turns red, the
  // others stay black, and nothing is sent.
  auto color_of = [&](const std::string& caption) {
    for (Label* label : Panel().lblCC)
      if (label->Caption() == caption) return label->ForeColor();
    ADD_FAILURE() << "no label " << caption;
    return -1L;
  };
  const struct {
    const char* number;
    const char* name;
    bool card_red, name_red;
  } wrong_entries[] = {
      {"4111111111111112", "", true, true},
      {"4111111111111111", "", false, true},
      {"4111111111111112", "John Smith", true, false},
  };
  // The expiry starts at this month (the clock's December), not at a January already past.
  EXPECT_EQ(Panel().cmbCCExpiresMonth.Text(), "12 - December");
  // The labels of the fields the check does not judge keep their colour.
  const long expires_color = color_of("Expires:");
  const long account_color = color_of("Account:");
  for (const auto& entry : wrong_entries) {
    SCOPED_TRACE(std::string(entry.number) + " / " + entry.name);
    Perform(UserEvent::Change("txtCCAcount", entry.number));
    Perform(UserEvent::Change("txtCCName", entry.name));
    Perform(UserEvent::Click("btnSubmit"));
    EXPECT_EQ(Status(), "Error in Credit Card Entry:");
    EXPECT_EQ(color_of("Card:"), entry.card_red ? kColorRed : kColorBlack);
    EXPECT_EQ(color_of("Name:"), entry.name_red ? kColorRed : kColorBlack);
    EXPECT_EQ(color_of("Expires:"), expires_color);
    EXPECT_EQ(color_of("Account:"), account_color);
    EXPECT_TRUE(Orders().empty());
    // The error line names the fields the status line does not.
    const Label& error_line = testing::FaceOf(control).lblError;
    EXPECT_TRUE(error_line.Visible());
    EXPECT_EQ(error_line.Caption().find("Account: the card number") != std::string::npos,
              entry.card_red);
    EXPECT_EQ(error_line.Caption().find("Name: type the name") != std::string::npos,
              entry.name_red);
  }

  Perform(UserEvent::Change("txtCCAcount", "4111111111111111"));
  Perform(UserEvent::Change("txtCCName", "John Smith"));
  Perform(UserEvent::Select("cmbCCExpiresMonth", 2));
  Perform(UserEvent::Select("cmbCCExpiresYear", 3));
  Perform(UserEvent::Click("btnSubmit"));
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Orders()[0].product_id, "103");
  EXPECT_EQ(Orders()[0].card_last_digits, "1111");
  EXPECT_THAT(Orders()[0].body, ::testing::Not(HasSubstr("4111")));
  EXPECT_EQ(Status(), kSubmitAcceptedText);
  EXPECT_FALSE(Panel().frmCC.Visible());
  EXPECT_FALSE(ExportThere());
  EXPECT_TRUE(testing::StateOf(control).Scan.Ready());
  EXPECT_EQ(testing::StateOf(control).Scan.PendingOrders(),
            std::vector<std::string>{"C:\\POINT\\BORROWER\\SMITH.BRW"});
  EXPECT_FALSE(testing::FaceOf(control).lblError.Visible());
  // The card sent goes from the panel: the next order on this page starts without it.
  EXPECT_EQ(Panel().txtCCAcount.Text(), "");
  EXPECT_EQ(Panel().txtCCName.Text(), "");
  // Before the card check, before sending and after the verdict.
  EXPECT_EQ(host_.Waits(), std::vector<int>(std::size(wrong_entries) + 2, 300));
}

TEST_F(OrderRoad, DifferentLastNamesAskForTheReportTypeAndCanMakeItTheRule) {
  MainForm& control = LoggedIn();
  Settings().PromptForProduct = false;
  Settings().AskRequestType = true;
  DropExport(PointRecord("Smith", "Jones"));
  Tick();
  ASSERT_TRUE(Panel().btnSubmit.Visible());
  host_.ExpectModal("frmPointFile", [&](Form& dialog) {
    EXPECT_EQ(dialog.Caption(), "Applicant Last Names are Different");
    EXPECT_FALSE(testing::FaceOf(control).ScanTimer.Enabled());
    host_.Perform(dialog, UserEvent::Select("cmbReportType", 1));
    host_.Perform(dialog, UserEvent::Click("chkAlwaysUse"));
    host_.Perform(dialog, UserEvent::Click("cmdReportTypeOK"));
  });
  Perform(UserEvent::Click("btnSubmit"));
  EXPECT_TRUE(host_.Unused().empty());
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_THAT(Orders()[0].body, HasSubstr("<forcerequesttype>S</forcerequesttype>"));
  EXPECT_FALSE(Settings().AskRequestType);
  EXPECT_FALSE(Settings().AlwaysUseJoint);
  EXPECT_TRUE(testing::FaceOf(control).ScanTimer.Enabled());
}

// The desktop's notice of an order that did not go through, as "summary|body".
std::vector<std::string> Told(testing::RecordingNotifier& notices) {
  std::vector<std::string> told;
  for (const DesktopNotice& notice : notices.Take()) {
    EXPECT_TRUE(notice.urgent);
    told.push_back(notice.summary + "|" + notice.body);
  }
  return told;
}

TEST_F(OrderRoad, VerdictsOfTheServer) {
  MainForm& control = LoggedIn();
  Settings().PromptForProduct = false;
  auto recording = std::make_unique<testing::RecordingNotifier>();
  testing::RecordingNotifier& notices = *recording;
  workstation_.UseNotifier(std::move(recording));

  // Refused, with the server's reason: the file goes, the order stays pending.
  Settings().DefaultProductID = "101";
  std::string& password = testing::StateOf(control).session.identity.password;
  password = "wrong";
  DropExport(PointRecord("Smith"));
  Tick();
  password = "Pass1234";
  EXPECT_EQ(Status(), "Error: Invalid user name or password.");
  EXPECT_THAT(Told(notices),
              ElementsAre("A credit order was refused|Error: Invalid user name or password."));
  EXPECT_EQ(testing::FaceOf(control).lblStatus.ForeColor(), kColorRed);
  EXPECT_TRUE(testing::FaceOf(control).btnContinue.Visible());
  EXPECT_FALSE(ExportThere());
  EXPECT_EQ(testing::StateOf(control).Scan.PendingOrders().size(), 1u);
  EXPECT_FALSE(testing::StateOf(control).Scan.Ready());
  Perform(UserEvent::Click("btnContinue"));
  EXPECT_TRUE(testing::StateOf(control).Scan.Ready());

  // An answer that is not XML: the file stays for the next try.
  server_.Faults().Set(sandbox::SandboxFault::kHtmlPage, kSubmitPath);
  DropExport(PointRecord("Smith"));
  Tick();
  EXPECT_EQ(Status(), kSubmitInvalidText);
  EXPECT_THAT(Told(notices),
              ElementsAre(std::string("A credit order was not confirmed|") + kSubmitInvalidText));
  EXPECT_TRUE(ExportThere());
  EXPECT_TRUE(testing::FaceOf(control).btnContinue.Visible());

  // Next time it goes through (the garbled answer's order had reached the server too).
  server_.Faults().Clear();
  Perform(UserEvent::Click("btnContinue"));
  Tick();
  EXPECT_EQ(Status(), kSubmitAcceptedText);
  EXPECT_THAT(Told(notices), IsEmpty());
  EXPECT_FALSE(ExportThere());
  EXPECT_EQ(Orders().size(), 2u);
  EXPECT_TRUE(host_.MessageBoxes().empty());
}

TEST_F(OrderRoad, TransportFailureKeepsTheOrder) {
  MainForm& control = LoggedIn();
  Settings().PromptForProduct = false;
  Settings().DefaultProductID = "101";

  // Sent by the tick: the tick's error report, the file kept, nothing pending.
  DropExport(PointRecord("Smith"));
  server_.Faults().Set(sandbox::SandboxFault::kDropMidAnswer, kSubmitPath);
  host_.ExpectMsgBox(kVbOk, "in LoadExportFile.ScanTimer:");
  Tick();
  EXPECT_EQ(host_.MessageBoxes().at(0).title, "An Error has occurred");
  EXPECT_TRUE(ExportThere());
  EXPECT_TRUE(testing::StateOf(control).Scan.PendingOrders().empty());
  EXPECT_TRUE(testing::FaceOf(control).btnContinue.Visible());
  server_.Faults().Clear();

  // Sent by Submit: the order stays on screen and Submit works again.
  Perform(UserEvent::Click("btnContinue"));
  Settings().PromptForProduct = true;
  Tick();
  ASSERT_TRUE(Panel().btnSubmit.Visible());
  const size_t reached = Orders().size();
  SessionIdentity& identity = testing::StateOf(control).session.identity;
  const std::string url = identity.url;
  identity.url = "http://127.0.0.1:1/";  // nobody listens there
  host_.ExpectMsgBox(kVbOk, "in SubmitRequest.btnSubmit_Click:");
  Perform(UserEvent::Click("btnSubmit"));
  EXPECT_TRUE(Panel().btnSubmit.Visible());
  EXPECT_TRUE(Panel().btnSubmit.Enabled());
  EXPECT_TRUE(Panel().cmbProducts.Visible());
  EXPECT_TRUE(testing::StateOf(control).Scan.PendingOrders().empty());
  EXPECT_TRUE(ExportThere());

  identity.url = url;
  Perform(UserEvent::Click("btnSubmit"));
  EXPECT_EQ(Status(), kSubmitAcceptedText);
  EXPECT_EQ(Orders().size(), reached + 1);
  EXPECT_EQ(testing::StateOf(control).Scan.PendingOrders().size(), 1u);
  EXPECT_FALSE(ExportThere());
  EXPECT_TRUE(host_.Unused().empty());
}

TEST_F(OrderRoad, EmptyExportFileIsReportedAndScanningCanGoOn) {
  MainForm& control = LoggedIn();
  auto host =
      sandbox_.Files().ToHost(testing::StateOf(control).Los.link.ExportFolder + "TELMARO.EXP");
  sandbox_.Files().WriteFile(host->string(), "");
  std::filesystem::last_write_time(
      *host, std::chrono::file_clock::from_sys(wall_clock_.Now() - std::chrono::seconds(2)));
  Tick();
  EXPECT_THAT(Status(), HasSubstr("TELMARO.EXP file (0 bytes)"));
  EXPECT_TRUE(testing::FaceOf(control).btnContinue.Visible());
  EXPECT_TRUE(ExportThere());
  EXPECT_TRUE(Orders().empty());
}

TEST_F(OrderRoad, SetupLinkTakesTheOrderOffScreenAndScansAgainAfterALogin) {
  MainForm& control = LoggedIn();
  Settings().PromptForProduct = true;
  DropExport(PointRecord("Smith"));
  Tick();
  ASSERT_TRUE(Panel().btnSubmit.Visible());
  // The login leads to the options; leaving them resumes scanning.
  ExpectSetupLoginThenCancel();
  Perform(UserEvent::Click("lblSetup"));
  EXPECT_TRUE(host_.Unused().empty());
  EXPECT_FALSE(Panel().btnSubmit.Visible());
  EXPECT_TRUE(testing::StateOf(control).Scan.Ready());
  EXPECT_EQ(host_.BrowserCloses(), 0);
  // The order's file is still there: the next tick takes it up again.
  Tick();
  EXPECT_TRUE(Panel().btnSubmit.Visible());
}

TEST_F(OrderRoad, AnOrderTakenUpAgainAfterASetupLoginGoesOutWhole) {
  // The setup login and the Options dialog exchange with the server while the order's
  // request is held: none of their answers may take the request's place.
  LoggedIn();
  Settings().PromptForProduct = true;
  DropExport(PointRecord("Smith"));
  Tick();
  ASSERT_TRUE(Panel().btnSubmit.Visible());
  ExpectSetupLoginThenCancel();
  Perform(UserEvent::Click("lblSetup"));
  Tick();
  ASSERT_TRUE(Panel().btnSubmit.Visible());
  Perform(UserEvent::Select("cmbProducts", 1));
  Perform(UserEvent::Click("btnSubmit"));
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Orders()[0].order_key, "C:\\POINT\\BORROWER\\SMITH.BRW");
  EXPECT_EQ(Orders()[0].product_id, "102");
  EXPECT_EQ(Status(), kSubmitAcceptedText);
}

TEST_F(OrderRoad, SetupLinkLoginCancelledClosesTheWindow) {
  MainForm& control = LoggedIn();
  host_.ExpectModal(
      "Login", [this](Form& dialog) { host_.Perform(dialog, UserEvent::Click("CancelButton")); });
  Perform(UserEvent::Click("lblSetup"));
  EXPECT_FALSE(testing::StateOf(control).Scan.Ready());
  EXPECT_GE(host_.BrowserCloses(), 1);
}

TEST_F(OrderRoad, AnOrderTheServerTookIsSentEvenWhenItsAnswerCannotBeLogged) {
  auto* http = new AfterSubmit;
  http_.reset(http);
  MainForm& control = LoggedIn();
  testing::StateOf(control).DebugMode = true;
  Settings().DefaultProductID = "101";
  std::filesystem::path log_file;
  // The log file is made a folder once the order is answered, so its next line fails.
  http->then = [&] {
    log_file = *sandbox_.Files().ToHost(
        workstation_.Log().Path(testing::StateOf(control).session.InstallDir));
    std::filesystem::remove(log_file);
    std::filesystem::create_directory(log_file);
  };
  for (bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "sent by the tick" : "sent by Submit");
    Settings().PromptForProduct = !automatic;
    const size_t before = Orders().size();
    testing::StateOf(control).Scan.ClearPendingOrders();
    DropExport(PointRecord("Smith"));
    host_.ExpectMsgBox(kVbOk, "could not be written to the activity log");
    Tick();
    if (!automatic) Perform(UserEvent::Click("btnSubmit"));
    EXPECT_TRUE(host_.Unused().empty());
    EXPECT_EQ(Orders().size(), before + 1);
    EXPECT_EQ(Status(), kSubmitAcceptedText);
    EXPECT_FALSE(ExportThere());
    EXPECT_EQ(testing::StateOf(control).Scan.PendingOrders().size(), 1u);
    EXPECT_TRUE(testing::StateOf(control).Scan.Ready());
    EXPECT_FALSE(Panel().btnSubmit.Visible());
    std::filesystem::remove(log_file);
  }
}

TEST_F(OrderRoad, AnExportPointWritesWhileTheLastIsSentStays) {
  auto* http = new AfterSubmit;
  http_.reset(http);
  LoggedIn();
  Settings().PromptForProduct = false;
  Settings().DefaultProductID = "101";
  http->then = [&] {
    http->then = {};
    DropExport(PointRecord("Johnson"));
  };
  DropExport(PointRecord("Smith"));
  Tick();
  ASSERT_EQ(Orders().size(), 1u);
  ASSERT_TRUE(ExportThere());
  Tick();
  ASSERT_EQ(Orders().size(), 2u);
  EXPECT_THAT(Orders()[1].data, HasSubstr("Johnson"));
  EXPECT_FALSE(ExportThere());
}

TEST_F(OrderRoad, TwoControlsOnOneExportFolderSendEachOrderOnce) {
  constexpr int kOrders = 12;
  MainForm& first = LoggedIn();
  auto automatic = [](UserSettings& settings) {
    settings.PromptForProduct = false;
    settings.PromptForCreditCard = false;
    settings.AskRequestType = false;
    settings.DefaultProductID = "101";
  };
  automatic(Settings());
  const std::string export_file = testing::StateOf(first).Los.link.ExportFolder + "TELMARO.EXP";
  std::atomic<bool> point_done = false;
  std::atomic<bool> second_ready = false;
  std::atomic<bool> failed = false;  // a page failed: everyone stops
  std::string second_failure;

  // A second page of the same user, on its own thread with its own loop.
  std::thread second_page([&] {
    try {
      ManualLoopClock clock;
      EventLoop loop(clock);
      TestHost host(&loop);
      testing::FakeContainer container;
      SettingsStore store(OpenSettingsBackend(sandbox_.SettingsFile()));
      std::unique_ptr<HttpClient> http = MakeCurlHttpClient();
      MainForm second(ControlServices{host, container, wall_clock_, store, *http, workstation_});
      second.OnMailboxCheck([](MainForm&) {});
      second.UserControl_Initialize();
      second.Show();
      second.UserControl_ReadProperties(OfficerPage());
      automatic(testing::StateOf(second).session.Settings);
      second_ready = true;
      while (!point_done && !failed) second.ScanTimer_Timer();
      if (!host.Failures().empty()) second_failure = host.Failures().front();
    } catch (const std::exception& error) {
      second_failure = error.what();
      failed = true;
    }
  });
  // Point writes the next order once the last is gone.
  std::thread point([&] {
    const auto gone = [&] {
      while (sandbox_.Files().IsFile(export_file) && !failed) std::this_thread::yield();
    };
    while (!second_ready && !failed) std::this_thread::yield();
    for (int i = 0; i < kOrders && !failed; ++i) {
      gone();
      // Whole at once, its time already a second old, as one write of Point's leaves it.
      const std::filesystem::path file = *sandbox_.Files().ToHost(export_file);
      std::filesystem::path next = file;
      next += ".new";
      std::ofstream(next) << PointRecord("Smith" + std::string(static_cast<size_t>(i) + 1, 'x'))
                          << "\r\n";
      std::filesystem::last_write_time(
          next, std::chrono::file_clock::from_sys(wall_clock_.Now() - std::chrono::seconds(1)));
      std::filesystem::rename(next, file);
    }
    gone();
    point_done = true;
  });
  try {
    while (!point_done && !failed) Tick();
  } catch (...) {
    failed = true;
    point.join();
    second_page.join();
    throw;
  }
  point.join();
  second_page.join();
  EXPECT_EQ(second_failure, "");
  std::multiset<std::string> sent;
  for (const sandbox::SandboxOrder& order : Orders()) sent.insert(order.data);
  EXPECT_EQ(sent.size(), static_cast<size_t>(kOrders));
  for (const std::string& data : sent) EXPECT_EQ(sent.count(data), 1u) << data;
}

}  // namespace
}  // namespace tarnwick
