// The Setup link: a login, then the Options dialog for those with the right to it.
#include <gtest/gtest.h>

#include "control/order_road_fixture.h"
#include "server/login_dialog.h"
#include "settings/setting_text.h"
#include "testing/main_form_access.h"

namespace tarnwick {
namespace {

using SetupLink = testing::OrderRoadTest;

// Each case logs in, sets the settings lock, then clicks Setup, which first asks for a login.
// Officers reach Options only while settings are unlocked. The supervisor and the provider "0"
// admin reach it even when locked. Only those two see the workstation tools, and only the
// provider's admin sees the card lock.
TEST_F(SetupLink, OptionsOpenForThoseWithTheRightToThem) {
  struct Case {
    const char* subscriber;
    const char* user;
    const char* password;
    bool settings_locked;
    bool opens;
    bool workstation_tools;  // lock, defaults, export
    bool card_lock;          // the provider's own staff
  };
  const Case cases[] = {
      {"1001", "officer", "Pass1234", false, true, false, false},
      {"1001", "officer", "Pass1234", true, false, false, false},
      {"1001", "super", "Super123", true, true, true, false},
      {"0", "admin", "Admin123", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + (c.settings_locked ? ", settings locked" : ""));
    // The lock is off while LoggedIn() brings the control up, and takes the case's value only
    // afterwards, so that only the Setup click is affected by it.
    Store().SaveSetting("LS", "default", BooleanText(false));
    MainForm& control = LoggedIn();
    Store().SaveSetting("LS", "default", BooleanText(c.settings_locked));
    // Queues an answer for the Login dialog: provider, subscriber, user and password go into the
    // four indexed txtLogin boxes, then OK.
    host_.ExpectModal("Login", host_.TypeAndClick({{"txtLogin", 0, "DEMO"},
                                                   {"txtLogin", 1, c.subscriber},
                                                   {"txtLogin", 2, c.user},
                                                   {"txtLogin", 3, c.password}},
                                                  "OKButton"));
    if (c.opens) {
      host_.ExpectModal("Options", [&](Form& options) {
        EXPECT_EQ(options.Get<CheckBox>("chkLockSettings").Visible(), c.workstation_tools);
        EXPECT_EQ(options.Get<Button>("cmdExportSettings").Visible(), c.workstation_tools);
        EXPECT_EQ(options.Get<CheckBox>("chkOptions", 6).Visible(), c.card_lock);
        // The lock checkbox shows the stored lock, whatever the user's rights.
        EXPECT_EQ(options.Get<CheckBox>("chkLockSettings").Checked(), c.settings_locked);
        host_.Perform(options, UserEvent::Click("CancelButton"));
      });
    } else {
      host_.ExpectMsgBox(kVbOk, kNoOptionsRightsText);
    }
    // The host lives across cases, so browser closes are counted from here, leaving earlier cases
    // out of the comparison.
    const int closes = host_.BrowserCloses();
    Perform(UserEvent::Click("lblSetup"));
    // An empty Unused() means every queued dialog or message box was consumed.
    EXPECT_TRUE(host_.Unused().empty());
    // Cancel in Options returns the cycle to scanning. A refusal leaves it not ready and closes
    // the browser window.
    EXPECT_EQ(testing::StateOf(control).Scan.Ready(), c.opens);
    EXPECT_EQ(host_.BrowserCloses() > closes, !c.opens);
    // Dropped so that the next case's LoggedIn() builds a fresh control.
    control_.reset();
  }
}

}  // namespace
}  // namespace tarnwick
