// Making, running, publishing and tearing down one control instance.
#include "app/web/control_instance.h"

#include <fmt/format.h>

#include "control/mailbox_cycle.h"
#include "control/x12_road.h"
#include "output/cups_printer.h"
#include "output/folder_printer.h"
#include "output/pdf_renderer.h"
#include "platform/http_client.h"
#include "platform/settings_backend.h"
#include "settings/settings_store.h"
#include "support/control_closing.h"

namespace tarnwick::web {
namespace {

// Notices kept for a page that reconnects its event stream; it has missed no more.
constexpr size_t kKeptNotices = 32;

}  // namespace

// LoopThread starts Body at once, and Body reads setup_ and the clocks, so those must be set
// before this line.
ControlInstance::ControlInstance(InstanceSetup setup, const WallClock& wall_clock, int64_t now_ms)
    : setup_(std::move(setup)), wall_clock_(wall_clock), idle_since_ms_(now_ms) {
  thread_ = std::make_unique<LoopThread>(loop_clock_, [this](EventLoop& loop) { Body(loop); });
}

// The destructor stops the loop thread before the members that Body uses are destroyed.
ControlInstance::~ControlInstance() {
  Stop();
}

// Everything the control uses lives on this thread's stack. It is all destroyed, in reverse order,
// before the final MarkEnded runs.
void ControlInstance::Body(EventLoop& loop) {
  Workstation& workstation = *setup_.workstation;
  WebPageHost host(
      loop, workstation.Files(), [this](PageNotice notice) { AddNotice(std::move(notice)); },
      [this](const std::string& line) { Note(line); });
  WebContainer container(setup_.document_url, setup_.first_window);
  // A failure of the control's own code is written to the console and the control goes
  // on, as the page it sits in would.
  auto guarded = [this](const char* doing, const std::function<void()>& step) {
    try {
      step();
    } catch (const ControlClosing&) {
      // The page has gone: what was under way ends here, quietly.
    } catch (const std::exception& error) {
      Note(fmt::format("The control failed while {}: {}", doing, error.what()));
    }
  };
  // An exception while building the store, HTTP client, printers or form ends the instance. Its
  // message becomes EndReason and is also noted.
  try {
    SettingsStore store(OpenSettingsBackend(setup_.settings_file));
    store.UseKeyring(workstation.Keyring(), loop.StopToken());
    // Teardown never waits on the network: Stop aborts a transfer under way.
    HttpClientOptions http_options;
    http_options.stop = loop.StopToken();
    http_options.gate = &workstation.Answers();
    http_options.ca_file = setup_.ca_file.string();
    std::unique_ptr<HttpClient> http = MakeCurlHttpClient(http_options);
    MainForm form(ControlServices{host, container, wall_clock_, store, *http, workstation});
    // The report road: Point's import.exe, report pages to PDF and on to CUPS.
    PosixProgramStarter programs(form.Files(), workstation.Reaper(), setup_.wine);
    ChromiumPdfRenderer renderer(programs);
    CupsPrinter cups;
    FolderPrinter folder(setup_.print_folder);
    // An empty print folder selects CUPS; otherwise pages go to the folder.
    Printer& printer = setup_.print_folder.empty() ? static_cast<Printer&>(cups) : folder;
    MailboxCycle mailbox(form.ReportRoad(), ReportServices{programs, renderer, printer});
    form.OnMailboxCheck([&mailbox](MainForm&) { mailbox.CheckMailbox(); });
    form.OnPrintAgain([&mailbox](const OrderSummary& order) { mailbox.PrintAgain(order); });
    // An X12 LOS's prelink and postlink programs and report files.
    X12Road x12(form.ReportRoad(), programs);
    x12.Install(mailbox, form);
    // The Options dialog's conversion setup starts under the same Wine prefix.
    form.SetOptionsServices(OptionsServices{&programs, {}, {}});
    Loop context{loop, form, host, *this};
    // loop_ is set only here, on this thread. Posted tasks that run while it is null are dropped.
    loop_ = &context;
    // Every change of the loop publishes a fresh state from this thread.
    loop.OnChanged([this, &loop, &host](uint64_t) { Publish(loop, host); });
    // Before the form goes: nothing may publish a form that is being destroyed.
    struct Detach {
      ControlInstance& instance;
      EventLoop& loop;
      // Detach is declared after form, so its destructor runs before the form's when the scope
      // ends, including when it ends by exception.
      ~Detach() {
        loop.OnChanged({});
        instance.loop_ = nullptr;
      }
    } detach{*this, loop};

    // The start-up sequence is handed over before UserControl_ReadProperties, which runs it at its
    // end.
    if (setup_.startup) form.OnStartup(setup_.startup);
    guarded("starting", [&] {
      form.UserControl_Initialize();
      form.Show();
      form.UserControl_ReadProperties(setup_.bag);
    });
    // This first Publish makes State non-empty, so commands stop getting 409 from here on.
    loop.Publish();
    while (!loop.Quitting()) guarded("running", [&] { loop.Run(); });
    guarded("ending", [&] { form.UserControl_Terminate(); });
  } catch (const std::exception& error) {
    MarkEnded(fmt::format("The control could not start: {}", error.what()));
    Note(EndReason());
    return;
  }
  // MarkEnded keeps the first reason, so this empty one never replaces a start failure.
  MarkEnded("");
}

bool ControlInstance::Post(std::function<void(Loop&)> task) {
  return thread_->Post([this, task = std::move(task)] {
    // A task whose loop_ is null, before the control exists or after Detach, is dropped.
    if (!loop_) return;
    try {
      task(*loop_);
    } catch (const ControlClosing&) {
    } catch (const std::exception& error) {
      Note(fmt::format("A request of the page failed: {}", error.what()));
    }
  });
}

void ControlInstance::Publish(EventLoop& loop, const WebPageHost& host) {
  // applied_ is read on the loop thread, where NoteApplied writes it, so it needs no lock.
  PublishedState state{snapshotter_.Take(loop), host.Boxes(), applied_};
  {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
  }
  Changed();
}

void ControlInstance::AddNotice(PageNotice notice) {
  {
    std::lock_guard lock(mutex_);
    // Notices are numbered from 1 and only the last 32 are kept. A cursor more than 32 notices
    // behind gets only those.
    notice.seq = ++last_notice_;
    notices_.push_back(std::move(notice));
    if (notices_.size() > kKeptNotices) notices_.pop_front();
  }
  Changed();
}

void ControlInstance::MarkEnded(std::string reason) {
  {
    std::lock_guard lock(mutex_);
    // Only the first call sets the reason; every call still wakes the waiters.
    if (!ended_) end_reason_ = std::move(reason);
    ended_ = true;
  }
  Changed();
}

void ControlInstance::Note(const std::string& line) const {
  if (setup_.note) setup_.note(fmt::format("[control {}] {}", setup_.id, line));
}

std::optional<PublishedState> ControlInstance::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool ControlInstance::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::string ControlInstance::EndReason() const {
  std::lock_guard lock(mutex_);
  return end_reason_;
}

ControlInstance::News ControlInstance::WaitForNews(const Cursor& cursor,
                                                   std::chrono::milliseconds wait,
                                                   const std::atomic<bool>& stop) {
  std::unique_lock lock(mutex_);
  // wakes_ is sampled at entry, so only a Wake during this wait ends it.
  const uint64_t wakes = wakes_;
  auto newer_state = [&] { return state_ && state_->snapshot->version > cursor.version; };
  auto news_or_end = [&] {
    return ended_ || stop || wakes_ != wakes || last_notice_ > cursor.notice || newer_state();
  };
  // A look without a wait (a stream's, on the publishing thread) never sleeps, not even for
  // a timed-out moment.
  if (wait.count() > 0) changed_.wait_for(lock, wait, news_or_end);
  News news;
  news.ended = ended_;
  if (newer_state()) news.state = *state_;
  for (const PageNotice& notice : notices_) {
    if (notice.seq > cursor.notice) news.notices.push_back(notice);
  }
  return news;
}

bool ControlInstance::WaitForState(const std::function<bool(const PublishedState&)>& ready,
                                   std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The predicate is checked again after the wait, so an end, or the limit passing, without ready
  // gives false.
  changed_.wait_for(lock, limit, [&] { return ended_ || (state_ && ready(*state_)); });
  return state_ && ready(*state_);
}

void ControlInstance::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  Changed();
}

bool ControlInstance::StreamOpened(int limit) {
  std::lock_guard lock(mutex_);
  if (streams_ >= limit) return false;
  ++streams_;
  return true;
}

uint64_t ControlInstance::AddListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listeners_.emplace(++last_listener_, std::move(listener));
  return last_listener_;
}

void ControlInstance::RemoveListener(uint64_t id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

// Listeners are copied under the lock and called after it is released. A listener may therefore
// add or remove listeners, or read the instance, without deadlock.
void ControlInstance::Changed() {
  changed_.notify_all();
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) listener();
}

void ControlInstance::StreamClosed(int64_t now_ms) {
  std::lock_guard lock(mutex_);
  // Idle time starts when the last open stream closes.
  if (--streams_ == 0) idle_since_ms_ = now_ms;
}

std::optional<int64_t> ControlInstance::IdleFor(int64_t now_ms) const {
  std::lock_guard lock(mutex_);
  if (streams_ > 0) return std::nullopt;
  return now_ms - idle_since_ms_;
}

// MarkEnded comes after the thread stops. When Body has already marked the end, it only wakes the
// waiters again.
void ControlInstance::Stop() {
  if (thread_) thread_->Stop();
  MarkEnded("");
}

}  // namespace tarnwick::web
