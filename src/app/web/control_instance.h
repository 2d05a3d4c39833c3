// One control instance of the web host: a MainForm on a loop thread of its own, made for one
// load of the control page and torn down when that page goes away. What the page needs is
// published here as plain values after every change (a whole snapshot of the loop, the
// message boxes up, the last page event applied, the notices for the page), so HTTP threads
// read it without touching the forms, and wait on it for news.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/web/web_page_host.h"
#include "control/container.h"
#include "control/main_form.h"
#include "control/property_bag.h"
#include "platform/process_start.h"
#include "platform/wall_clock.h"
#include "ui/form_snapshot.h"
#include "ui/loop_clock.h"
#include "ui/loop_thread.h"

namespace tarnwick::web {

// What makes one instance.
struct InstanceSetup {
  // What the controls of the agent share; never null.
  Workstation* workstation = nullptr;
  std::string id;
  std::string token;
  // The page's query: ProviderID, SubscriberID, UserID, URL, DEBUG.
  PropertyBag bag;
  // The hosting document's address (see WebContainer).
  std::string document_url;
  // The instance's windows are numbered from here (see WebContainer).
  long first_window = 1;
  std::filesystem::path settings_file;
  // The start-up sequence, run at the end of reading the properties.
  std::function<void(MainForm&)> startup;
  // Lines for the agent's console.
  std::function<void(const std::string&)> note;
  // Where the LOS's Windows programs run.
  WineSetup wine;
  // Where printed pages are kept as PDF files; empty: they go to CUPS.
  std::filesystem::path print_folder;
  // The certificate authorities the provider's certificate must chain to; empty: the system's.
  std::filesystem::path ca_file;
};

// The page's view of the instance.
struct PublishedState {
  std::shared_ptr<const LoopSnapshot> snapshot;  // every form and every control
  std::vector<OpenMsgBox> boxes;                 // bottom first
  uint64_t applied = 0;  // the page's last event (its seq) taken up by the loop
};

// The windows of a page: the control's own inside the page's inside the browser's top
// window, numbered from `first`, so that the control finds its browser window two levels up.
class WebContainer : public Container {
 public:
  WebContainer(std::string document_url, long first)
      : document_url_(std::move(document_url)), browser_(first) {}
  std::string DocumentUrl() const override { return document_url_; }
  long ControlWindow() const override { return browser_ + 2; }
  long ContainerWindow() const override { return browser_ + 1; }
  long ParentWindow(long window) const override {
    return window == browser_ + 2 ? browser_ + 1 : window == browser_ + 1 ? browser_ : 0;
  }

 private:
  std::string document_url_;
  long browser_;
};

class ControlInstance {
 public:
  // What a task on the loop thread may use.
  struct Loop {
    EventLoop& loop;
    MainForm& form;
    WebPageHost& host;
    ControlInstance& instance;
  };

  // Starts the loop thread, which makes the control (create, show, read the properties)
  // and runs it until Stop.
  ControlInstance(InstanceSetup setup, const WallClock& wall_clock, int64_t now_ms);
  ~ControlInstance();
  ControlInstance(const ControlInstance&) = delete;
  ControlInstance& operator=(const ControlInstance&) = delete;

  const std::string& Id() const { return setup_.id; }
  const std::string& Token() const { return setup_.token; }

  // Any thread. Runs the task on the loop thread once the control exists; false once the
  // instance has ended. A task's exception is written to the console, never lost.
  bool Post(std::function<void(Loop&)> task);
  // Loop thread: takes note that the page's event `seq` is being applied.
  void NoteApplied(uint64_t seq) { applied_ = std::max(applied_, seq); }

  // Any thread: the latest published state (nullopt before the first), and whether the
  // control has ended (why, when it ended by itself).
  std::optional<PublishedState> State() const;
  bool Ended() const;
  std::string EndReason() const;

  // What is new after a cursor: for the page's event stream.
  struct Cursor {
    uint64_t version = 0;
    uint64_t notice = 0;
  };
  struct News {
    std::optional<PublishedState> state;  // when its version is above the cursor's
    std::vector<PageNotice> notices;      // after the cursor's
    bool ended = false;
  };
  // Waits until there is news after the cursor, the instance ends, `stop` turns true (after
  // a Wake) or `wait` passes; returns what there is (possibly nothing).
  News WaitForNews(const Cursor& cursor, std::chrono::milliseconds wait,
                   const std::atomic<bool>& stop);
  // Waits until the published state satisfies `ready` or the instance ends, at most
  // `limit`; true when it does.
  bool WaitForState(const std::function<bool(const PublishedState&)>& ready,
                    std::chrono::milliseconds limit);
  // Wakes every waiter (the server is stopping).
  void Wake();
  // Any thread: `listener` is called (on the thread that made it, without the instance's lock)
  // whenever there may be news, the end or a wake; it must not block.
  uint64_t AddListener(std::function<void()> listener);
  void RemoveListener(uint64_t id);

  // The page's event streams: an instance with none is idle from the moment the last closed
  // (or from its making, when none ever opened). A page holds one stream; a few more cover
  // reloads whose old stream has not closed yet, and past `limit` a stream is refused (false).
  bool StreamOpened(int limit);
  void StreamClosed(int64_t now_ms);
  // The idle time at `now_ms`, or nullopt while a stream is open.
  std::optional<int64_t> IdleFor(int64_t now_ms) const;

  // Tears the control down: the loop quits (nested waits end, message boxes close with their
  // dismiss answer), UserControl_Terminate saves the settings, the thread ends. Any thread
  // but the loop's; safe to call twice.
  void Stop();

 private:
  void Body(EventLoop& loop);
  void Publish(EventLoop& loop, const WebPageHost& host);
  void AddNotice(PageNotice notice);
  void MarkEnded(std::string reason);
  // Wakes the waiters and calls the listeners.
  void Changed();
  void Note(const std::string& line) const;

  InstanceSetup setup_;
  const WallClock& wall_clock_;
  SteadyLoopClock loop_clock_;
  // The loop thread's: each publication shares with the last what did not change.
  LoopSnapshotter snapshotter_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<PublishedState> state_;
  std::deque<PageNotice> notices_;
  uint64_t last_notice_ = 0;
  bool ended_ = false;
  std::string end_reason_;
  int streams_ = 0;
  int64_t idle_since_ms_;
  uint64_t wakes_ = 0;
  std::map<uint64_t, std::function<void()>> listeners_;
  uint64_t last_listener_ = 0;

  // Set by Stop: the control's transfers end at once.

  // Loop thread only.
  Loop* loop_ = nullptr;
  uint64_t applied_ = 0;

  std::unique_ptr<LoopThread> thread_;  // last: it runs Body, which uses the members above
};

}  // namespace tarnwick::web
