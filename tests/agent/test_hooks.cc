// The test agent's commands.
#include "agent/test_hooks.h"

#include <fmt/format.h>

#include <chrono>
#include <future>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "control/order_journal.h"
#include "server/change_password_dialog.h"
#include "testing/main_form_access.h"
#include "ui/controls.h"

namespace tarnwick::web {
namespace {

// A small dialog with a password box, as the login dialog has one.
class TestPasswordForm : public Form {
 public:
  // OK is the default button, so an Enter key sent to the form presses it. Its click only hides
  // the form. The dialog object, and the text box that Password reads, stay alive in the caller's
  // scope.
  explicit TestPasswordForm(EventLoop* loop) : Form("TestPassword", loop) {
    SetCaption("Test Password");
    Move(0, 0, 4200, 1800);
    auto& label = Add<Label>("lblPassword");
    label.SetCaption("Password:");
    label.Move(120, 180, 1000, 255);
    auto& box = Add<TextBox>("txtPassword");
    box.SetPasswordChar("*");
    box.Move(1200, 150, 2700, 315);
    auto& ok = Add<Button>("OKButton");
    ok.SetCaption("OK");
    ok.SetDefault(true);
    ok.Move(2700, 720, 1200, 375);
    ok.OnClick([this] { Hide(); });
  }
  // The name must match the one given to Add above. The reference points at the box's own text.
  const std::string& Password() const { return Get<TextBox>("txtPassword").Text(); }
};

}  // namespace

// The lambda runs later on the control's loop, so it captures the text by value. Ok() returns
// before the question is answered, and a test reads the answer from the status label.
CommandReply RunTestMsgBox(const CommandCall& call) {
  std::string text = Text(call.request, "text", "Shall the test go on?");
  PostOrGone(*call.instance, [text](ControlInstance::Loop& at) {
    MsgBoxResult answer = at.host.MsgBox(text, kVbYesNo | kVbQuestion, "Tarnwick test");
    testing::FaceOf(at.form).lblStatus.SetCaption(
        fmt::format("Answer: {}", MsgBoxButtonCaption(answer)));
  });
  return Ok();
}

CommandReply RunTestOrderPanel(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    OrderPanel& panel = testing::FaceOf(at.form).order;
    // The product first: choosing it sets the card panel by the product's options.
    ComboBox& products = panel.cmbProducts;
    products.Clear();
    products.AddItem("Test Report");
    products.SetListIndex(0);
    // These five controls are made visible before LayoutOrderPanel runs, so the layout sees them
    // shown.
    for (Control* shown :
         std::initializer_list<Control*>{&panel.lblDescription, &panel.cmbProducts,
                                         &panel.chkUseCreditCard, &panel.frmCC, &panel.btnSubmit}) {
      shown->SetVisible(true);
    }
    panel.lblDescription.SetCaption("Test order: choose a product");
    at.form.LayoutOrderPanel();
  });
  return Ok();
}

CommandReply RunTestOpenFile(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    FileDialogOptions options;
    options.title = "Choose a Borrower File";
    options.filter = "Point Borrower Files (*.brw)|*.brw|All Files (*.*)|*.*";
    options.initial_dir = "C:\\POINT\\BORROWER";
    options.flags = kOfnFileMustExist | kOfnHideReadOnly;
    // An empty path is taken to mean the person cancelled the dialog.
    std::string path = at.host.OpenFileDialog(options);
    testing::FaceOf(at.form).lblStatus.SetCaption(
        fmt::format("File: {}", path.empty() ? "(cancelled)" : path));
  });
  return Ok();
}

CommandReply RunTestPassword(const CommandCall& call) {
  std::string expected = Text(call.request, "expect");
  // Only the comparison with expected reaches the status, never the typed text.
  PostOrGone(*call.instance, [expected](ControlInstance::Loop& at) {
    // The dialog lives on the lambda's stack. The status is set after ShowModal returns, from the
    // dialog's own text box.
    TestPasswordForm dialog(at.host.Loop());
    at.host.ShowModal(dialog);
    testing::FaceOf(at.form).lblStatus.SetCaption(dialog.Password() == expected
                                                      ? "Password typed: as expected"
                                                      : "Password typed: something else");
  });
  return Ok();
}

CommandReply RunTestChangePassword(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    // The identity is built from the form's current IDs, with an empty fourth field.
    SessionIdentity identity{at.form.ProviderID(), at.form.SubscriberID(), at.form.UserID(), "",
                             at.form.URL()};
    frmChangePassword dialog(identity, at.host, testing::TransportOf(at.form));
    at.host.ShowModal(dialog);
    testing::FaceOf(at.form).lblStatus.SetCaption("Change Password closed");
  });
  return Ok();
}

CommandReply RunTestCloseBrowser(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    // The browser window is recorded first, and CloseBrowserWindow then acts on it.
    at.form.SetBrowserHwnd();
    at.form.CloseBrowserWindow();
  });
  return Ok();
}

CommandReply RunTestTicking(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    auto& face = testing::FaceOf(at.form);
    // The hook is kept by the timer after this lambda returns, so the counter lives in a
    // shared_ptr that the hook owns. The ticks run 1, 2, 3, 4, 5, 1 and so on, giving one to five
    // dots.
    auto ticks = std::make_shared<int>(0);
    // As the scan shows while it waits for a report: a status that changes every tick.
    face.ScanTimer.OnTimer([&face, ticks] {
      *ticks = *ticks % 5 + 1;
      face.lblStatus.SetCaption("Scanning for Exports and Mailbox Reports " +
                                std::string(static_cast<size_t>(*ticks), '.'));
    });
    // Enabling starts the interval count again, so the first tick comes one full interval later.
    face.ScanTimer.SetEnabled(true);
  });
  return Ok();
}

CommandReply RunTestPageBase(const CommandCall& call) {
  // The promise is shared with the posted lambda. If the wait below times out, a late set_value
  // still has a live target.
  auto base = std::make_shared<std::promise<std::string>>();
  std::future<std::string> answered = base->get_future();
  PostOrGone(*call.instance, [base](ControlInstance::Loop& at) {
    base->set_value(testing::StateOf(at.form).PageBaseUrl);
  });
  // After 20 seconds with no answer, the command fails with 504 instead of blocking indefinitely.
  if (answered.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    throw CommandError(504, "the control did not answer");
  }
  return {200, {{"pageBaseUrl", answered.get()}}};
}

CommandReply RunTestStartup(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) { at.form.RunStartup(); });
  return Ok();
}

// Switches the logged-in user to an X12 LOS, as the options would, and loads its LOS.ini.
CommandReply RunTestX12Los(const CommandCall& call) {
  std::string los = Text(call.request, "los", "x12demo");
  PostOrGone(*call.instance, [los](ControlInstance::Loop& at) {
    ControlState& state = testing::StateOf(at.form);
    state.session.Settings.LOS = los;
    // The LOS setting is changed before the link is reloaded, and the outcome of the reload is
    // shown.
    ShowLosLoad(at.host, ReloadLosLink(at.form.Files(), state.session.InstallDir, state.Los));
  });
  return Ok();
}

CommandReply RunTestHistory(const CommandCall& call) {
  std::string borrower = Text(call.request, "borrower", "Test Borrower");
  std::string file = Text(call.request, "file");
  PostOrGone(*call.instance, [borrower, file](ControlInstance::Loop& at) {
    OrderJournal& journal = testing::ServicesOf(at.form).workstation.Journal();
    JournalRow row;
    // All the rows share one order id, so together they form one order's history.
    row.order = journal.NewOrderId();
    row.borrower = borrower;
    row.los = "x12demo";
    std::vector<const char*> steps = {journal_step::kTakenUp, journal_step::kSent};
    if (!file.empty()) steps.push_back(journal_step::kWritten);
    for (const char* step : steps) {
      row.step = step;
      // kWritten is always the last step, so file and host_file are set only on that row. The
      // reused row carries neither field in the rows recorded before it.
      if (std::string_view(step) == journal_step::kWritten) {
        row.file = file;
        // If ToHost yields nothing, host_file stays empty and the row is still recorded.
        if (auto host = at.form.Files().ToHost(file)) row.host_file = host->string();
      }
      journal.Record(row);
    }
    testing::FaceOf(at.form).lblStatus.SetCaption("History: " + borrower);
  });
  return Ok();
}

// The array is static, so the returned span points at storage that outlives the call. The strings
// are the command names on the wire.
std::span<const Command> TestCommands() {
  static constexpr Command kTestCommands[] = {
      {"test-msgbox", &RunTestMsgBox},
      {"test-order-panel", &RunTestOrderPanel},
      {"test-open-file", &RunTestOpenFile},
      {"test-password", &RunTestPassword},
      {"test-change-password", &RunTestChangePassword},
      {"test-close-browser", &RunTestCloseBrowser},
      {"test-ticking", &RunTestTicking},
      {"test-startup", &RunTestStartup},
      {"test-page-base", &RunTestPageBase},
      {"test-x12-los", &RunTestX12Los},
      {"test-history", &RunTestHistory},
  };
  return kTestCommands;
}

}  // namespace tarnwick::web
