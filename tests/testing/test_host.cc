// Scripted answers and records of the test host.
#include "testing/test_host.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ui/event_loop.h"
#include "ui/form.h"

namespace tarnwick {
namespace {

// Plain substring test. An empty part is found at position 0 of any text, so an empty
// text_contains matches every message box.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TestHost::TestHost(EventLoop* loop) : loop_(loop) {}

// Reports all the leftover script steps as a single failure joined by "; ", but only when nothing
// has failed yet, so the first surprise is not buried under the steps it kept from running.
TestHost::~TestHost() {
  const std::vector<std::string> unused = Unused();
  if (!failures_.empty() || unused.empty()) return;
  ADD_FAILURE() << "the test host's script expected what never came: "
                << fmt::format("{}", fmt::join(unused, "; "));
}

// Each queued step is used by exactly one box, in order. Rules added by AlwaysAnswer are consulted
// only when the front of this queue does not match.
TestHost& TestHost::ExpectMsgBox(MsgBoxResult answer, std::string text_contains,
                                 std::function<void()> while_open) {
  box_script_.push_back({answer, std::move(text_contains), std::move(while_open)});
  return *this;
}

TestHost& TestHost::AlwaysAnswer(std::string text_contains, MsgBoxResult answer) {
  box_rules_.push_back({answer, std::move(text_contains), {}});
  return *this;
}

TestHost& TestHost::ExpectModal(std::string form_name, ModalAction action) {
  modal_script_.push_back({std::move(form_name), std::move(action)});
  return *this;
}

TestHost& TestHost::AlwaysModal(std::string form_name, ModalAction action) {
  modal_rules_.push_back({std::move(form_name), std::move(action)});
  return *this;
}

TestHost& TestHost::ExpectOpenFile(std::string path, std::function<void()> while_open) {
  open_files_.push_back({std::move(path), std::move(while_open)});
  return *this;
}

TestHost& TestHost::ExpectSaveFile(std::string path, std::function<void()> while_open) {
  save_files_.push_back({std::move(path), std::move(while_open)});
  return *this;
}

// watched_ is a std::map, whose elements stay where they are as entries are added, so the lambda's
// reference to `keys` stays valid when other forms are watched later.
void TestHost::Watch(Form& form, const std::string& control, int index) {
  std::vector<std::string>& keys = watched_[&form];
  keys.push_back(ControlKeyOf(control, index));
  form.OnPropertyChanged([this, &keys](const Control* changed, std::string_view property) {
    // Form-level changes arrive with a null control and are ignored. Only Caption and Text changes
    // of watched keys are journaled.
    if (!changed || (property != "Caption" && property != "Text")) return;
    if (std::find(keys.begin(), keys.end(), changed->Key()) == keys.end()) return;
    std::vector<Property> properties = changed->Properties();
    const Property* value = FindProperty(properties, property);
    journal_.push_back(fmt::format("{}: {}", changed->Key(), PropertyText(value->value)));
  });
}

// The failure is recorded before throwing, so ThrowIfFailed and the destructor still see it even
// if the test catches the exception.
void TestHost::Fail(const std::string& message) {
  failures_.push_back(message);
  throw TestScriptError(message);
}

void TestHost::ThrowIfFailed() const {
  // Once the script went wrong, nothing after it is meaningful.
  if (!failures_.empty()) throw TestScriptError(failures_.front());
}

void TestHost::ShowModal(Form& form) {
  ThrowIfFailed();
  modals_.push_back(form.Name());
  journal_.push_back("Modal " + form.Name());
  ModalAction action;
  // The front step is taken only if it names this form. Otherwise the queue is left as it is for a
  // later modal, and the last matching AlwaysModal rule wins, because the loop keeps overwriting
  // `action`.
  if (!modal_script_.empty() && modal_script_.front().form_name == form.Name()) {
    action = std::move(modal_script_.front().action);
    modal_script_.pop_front();
  } else {
    for (const ModalStep& rule : modal_rules_) {
      if (rule.form_name == form.Name()) action = rule.action;
    }
  }
  if (!action) {
    std::string expected = modal_script_.empty()
                               ? std::string("none")
                               : fmt::format("{}", modal_script_.front().form_name);
    Fail(fmt::format("modal form {} opened with no script for it (next expected: {})", form.Name(),
                     expected));
  }
  std::optional<ModalScope> scope;
  // The scope lives until this function returns, so the action runs under the loop's modal rules
  // for this form. Without a loop the action simply runs at once.
  if (loop_) scope.emplace(*loop_, &form);
  form.Show();
  if (form.Visible()) form.FocusFirst();
  action(form);
  ThrowIfFailed();
  // A form left visible is hidden before the failure is raised, so it does not stay up into
  // whatever the test does next.
  if (form.Visible()) {
    form.Hide();
    Fail(fmt::format("modal form {} is still open after its script", form.Name()));
  }
  journal_.push_back("Closed " + form.Name());
}

// An unexpected box is still recorded in MessageBoxes(), with MsgBoxDismissAnswer(flags) as its
// answer, before the failure is thrown. Because of this, the record lists every box that came.
MsgBoxResult TestHost::ShowMsgBox(const std::string& text, int flags, const std::string& title) {
  ThrowIfFailed();
  journal_.push_back(fmt::format("MsgBox [{}] {}", title, text));
  std::optional<BoxStep> step;
  if (!box_script_.empty() && Contains(text, box_script_.front().text_contains)) {
    step = std::move(box_script_.front());
    box_script_.pop_front();
  } else {
    for (const BoxStep& rule : box_rules_) {
      // As with modal rules, the last rule whose text matches is the one used.
      if (Contains(text, rule.text_contains)) step = rule;
    }
  }
  boxes_.push_back({text, flags, title, step ? step->answer : MsgBoxDismissAnswer(flags)});
  if (!step) {
    std::string expected = box_script_.empty() ? std::string("none")
                                               : fmt::format("one containing \"{}\"",
                                                             box_script_.front().text_contains);
    Fail(fmt::format("unexpected message box [{}] \"{}\" (next expected: {})", title, text,
                     expected));
  }
  // The answer must be one of the box's own buttons. For example, answering Yes to a box that only
  // has an OK button fails here.
  if (!MsgBoxHasButton(flags, step->answer)) {
    Fail(fmt::format("message box \"{}\" has no {} button to press", text,
                     MsgBoxButtonCaption(step->answer)));
  }
  if (step->while_open) {
    std::optional<ModalScope> scope;
    if (loop_) scope.emplace(*loop_, nullptr);
    step->while_open();
  }
  return step->answer;
}

// Open and save dialogs each have their own queue and no standing rules. Each dialog takes the
// next answer of its kind, whatever its title or folder.
std::string TestHost::NextFile(bool save, const FileDialogOptions& options) {
  ThrowIfFailed();
  std::deque<FileStep>& answers = save ? save_files_ : open_files_;
  const char* kind = save ? "SaveFile" : "OpenFile";
  if (answers.empty()) {
    // Fail throws, so front() below is never reached when the queue is empty.
    Fail(
        fmt::format("unexpected {} dialog \"{}\" in {}", kind, options.title, options.initial_dir));
  }
  FileStep step = std::move(answers.front());
  answers.pop_front();
  // The call is recorded before while_open runs, so anything that step journals comes after the
  // dialog's own line.
  file_dialogs_.push_back({save, options, step.path});
  journal_.push_back(fmt::format("{} → {}", kind, step.path));
  if (step.while_open) {
    std::optional<ModalScope> scope;
    if (loop_) scope.emplace(*loop_, nullptr);
    step.while_open();
  }
  return step.path;
}

std::string TestHost::OpenFileDialog(const FileDialogOptions& options) {
  return NextFile(false, options);
}

std::string TestHost::SaveFileDialog(const FileDialogOptions& options) {
  return NextFile(true, options);
}

void TestHost::RaiseOpenNewWindow(const std::string& path, const std::string& name,
                                  const std::string& options) {
  ThrowIfFailed();
  windows_.push_back({path, name, options});
  journal_.push_back(fmt::format("OpenNewWindow {} {} {}", path, name, options));
}

void TestHost::CloseBrowserWindow() {
  ThrowIfFailed();
  ++browser_closes_;
  journal_.push_back("CloseBrowserWindow");
}

bool TestHost::ShellOpen(const std::string& url) {
  ThrowIfFailed();
  shell_opens_.push_back(url);
  journal_.push_back("ShellOpen " + url);
  return shell_open_result_;
}

void TestHost::Wait(int milliseconds) {
  ThrowIfFailed();
  waits_.push_back(milliseconds);
  journal_.push_back(fmt::format("Wait {}", milliseconds));
}

// Unlike the other host calls, this does not check for earlier failures first, so a script step
// can still close the page after something has gone wrong.
void TestHost::ClosePage() {
  closed_ = true;
  journal_.push_back("Page closed");
}

void TestHost::Note(const std::string& line) {
  journal_.push_back("Note " + line);
}

// Lists the pending steps by kind: boxes first, then modal forms, then open files, then save
// files.
std::vector<std::string> TestHost::Unused() const {
  std::vector<std::string> unused;
  for (const BoxStep& step : box_script_) {
    unused.push_back(fmt::format("message box containing \"{}\"", step.text_contains));
  }
  for (const ModalStep& step : modal_script_) unused.push_back("modal form " + step.form_name);
  for (const FileStep& step : open_files_) unused.push_back("open file " + step.path);
  for (const FileStep& step : save_files_) unused.push_back("save file " + step.path);
  return unused;
}

// The event goes through the form's loop when it has one, so modal blocking applies. A result
// other than kDone fails, naming the event, the form, the control key and the result.
void TestHost::Perform(Form& form, const UserEvent& event) {
  ThrowIfFailed();
  EventLoop* loop = form.Loop();
  DeliverResult result = loop ? loop->Deliver(form, event) : form.Deliver(event);
  if (result != DeliverResult::kDone) {
    Fail(fmt::format("{} on {}.{} did not arrive: {}", UserEventTypeName(event.type), form.Name(),
                     ControlKeyOf(event.control, event.index), DeliverResultName(result)));
  }
}

// The texts and button are captured by value in the returned action. Each text becomes a Change
// event, in order, followed by a single Click. Perform throws at the first event that does not
// arrive, so nothing after it is sent.
ModalAction TestHost::TypeAndClick(std::vector<TypedText> texts, std::string button) {
  return [this, texts = std::move(texts), button = std::move(button)](Form& form) {
    for (const TypedText& typed : texts) {
      Perform(form, UserEvent::Change(typed.control, typed.text, typed.index));
    }
    Perform(form, UserEvent::Click(button));
  };
}

}  // namespace tarnwick
