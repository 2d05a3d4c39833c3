// The test agent's commands.
#include "app/web/test_hooks.h"

#include <fmt/format.h>

#include "ui/controls.h"

namespace tarnwick::web {

CommandReply RunTestMsgBox(const CommandCall& call) {
  std::string text = Text(call.request, "text", "Shall the test go on?");
  // The command answers Ok as soon as the work is posted to the control's loop, so the reply never
  // carries the user's answer; the page sees it only later, in lblStatus.
  PostOrGone(*call.instance, [text](ControlInstance::Loop& at) {
    MsgBoxResult answer = at.host.MsgBox(text, kVbYesNo | kVbQuestion, "Tarnwick test");
    at.form.Get<Label>("lblStatus")
        .SetCaption(fmt::format("Answer: {}", MsgBoxButtonCaption(answer)));
  });
  return Ok();
}

CommandReply RunTestOrderPanel(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    for (const char* name :
         {"lblDescription", "cmbProducts", "chkUseCreditCard", "frmCC", "btnSubmit"}) {
      at.form.Get<Control>(name).SetVisible(true);
    }
    at.form.Get<Label>("lblDescription").SetCaption("Test order: choose a product");
    auto& products = at.form.Get<ComboBox>("cmbProducts");
    // Clearing first means a repeated call still leaves exactly one product, which SetListIndex(0)
    // then selects.
    products.Clear();
    products.AddItem("Test Report");
    products.SetListIndex(0);
  });
  return Ok();
}

CommandReply RunTestOpenFile(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    FileDialogOptions options;
    options.title = "Choose a Borrower File";
    // The filter alternates description and pattern, split by "|": two choices, *.brw and *.*.
    options.filter = "Point Borrower Files (*.brw)|*.brw|All Files (*.*)|*.*";
    options.initial_dir = "C:\\POINT\\BORROWER";
    options.flags = kOfnFileMustExist | kOfnHideReadOnly;
    std::string path = at.host.OpenFileDialog(options);
    // An empty path is shown as "(cancelled)".
    at.form.Get<Label>("lblStatus")
        .SetCaption(fmt::format("File: {}", path.empty() ? "(cancelled)" : path));
  });
  return Ok();
}

CommandReply RunTestCloseBrowser(const CommandCall& call) {
  PostOrGone(*call.instance, [](ControlInstance::Loop& at) {
    // The browser window is recorded first, so the close that follows acts on the window just
    // recorded.
    at.form.SetBrowserHwnd();
    at.form.CloseBrowserWindow();
  });
  return Ok();
}

}  // namespace tarnwick::web
