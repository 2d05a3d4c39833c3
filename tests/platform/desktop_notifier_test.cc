// Desktop notices over the session bus, shown by a stand-in notification service; and nothing
// shown, nothing failing, where no bus or no service answers.
#include "platform/desktop_notifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/notification_service.h"
#include "testing/sandbox.h"
#include "testing/scoped_variable.h"
#include "testing/session_bus.h"

namespace tarnwick {
namespace {

TEST(NotifierOnSessionBusTest, EachNoticeReachesTheDesktopsNotificationService) {
  TARNWICK_NEEDS_SESSION_BUS();
  testing::NotificationService service;
  const std::unique_ptr<DesktopNotifier> notifier = MakeSessionBusNotifier();
  notifier->Notify({"A credit report has arrived", "The report was handed to Point.", false});
  notifier->Notify({"A credit order was refused", "Error: <Invalid> & \"wrong\"", true});
  const std::vector<testing::ShownNotice> shown = service.WaitFor(2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].app, "Tarnwick");
  EXPECT_EQ(shown[0].summary, "A credit report has arrived");
  EXPECT_EQ(shown[0].body, "The report was handed to Point.");
  EXPECT_EQ(shown[0].urgency, 1);
  EXPECT_EQ(shown[0].timeout, -1);
  EXPECT_EQ(shown[1].summary, "A credit order was refused");
  EXPECT_EQ(shown[1].body, "Error: <Invalid> & \"wrong\"");
  EXPECT_EQ(shown[1].urgency, 2);  // stays until dismissed
  EXPECT_EQ(shown[1].timeout, 0);
}

TEST(NotifierOnSessionBusTest, ANoticeNobodyCouldShowDoesNotStopTheNext) {
  TARNWICK_NEEDS_SESSION_BUS();
  const std::unique_ptr<DesktopNotifier> notifier = MakeSessionBusNotifier();
  // No notification service yet: the call fails (or, had the service come first, shows).
  notifier->Notify({"before", "", false});
  testing::NotificationService service;
  notifier->Notify({"after", "", false});
  std::vector<testing::ShownNotice> shown = service.WaitFor(1);
  ASSERT_FALSE(shown.empty());
  // The notices go out on the notifier's own thread: the service may have come up before the
  // first one went, and then it shows first.
  if (shown.front().summary == "before") shown = service.WaitFor(2);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().summary, "after");
}

TEST(NotifierTest, NothingFailsWhereNoSessionBusAnswers) {
  testing::Sandbox sandbox;
  for (const std::optional<std::string>& address :
       {std::optional<std::string>(),
        std::optional("unix:path=" + (sandbox.Root() / "no").string())}) {
    SCOPED_TRACE(address.value_or("unset"));
    testing::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", address);
    testing::ScopedVariable runtime("XDG_RUNTIME_DIR", sandbox.Root().string());
    const std::unique_ptr<DesktopNotifier> notifier = MakeSessionBusNotifier();
    // More than are ever kept waiting: the rest are dropped, none blocks.
    for (int i = 0; i < 40; ++i) notifier->Notify({"A credit report has arrived", "", false});
  }
}

}  // namespace
}  // namespace tarnwick
