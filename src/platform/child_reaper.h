// The reaper of the programs the agent starts: one thread waits for all of them at once and
// records each one's end. It runs only while a program it watches is running, so an idle
// agent does not wake for it.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tarnwick {

// How one watched program ended, once it has.
struct ChildEnd {
  std::mutex mutex;
  std::condition_variable_any changed;
  bool ended = false;
  int status = 0;  // as waitpid gives it
};

class ChildReaper {
 public:
  ChildReaper() = default;
  // Stops watching; programs still running are not waited for.
  ~ChildReaper();
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

  // Watches a child of this process (started, not yet waited for) and returns where its end
  // is recorded. Only the children given here are reaped: other children of the process are
  // left to whoever started them.
  std::shared_ptr<ChildEnd> Watch(pid_t pid);
  // Whether the reaper's thread is running (a program it watches is).
  bool Running() const;
  // Returns once no watched program is running and the thread has ended.
  void WaitUntilIdle();

 private:
  struct Child {
    pid_t pid;
    std::shared_ptr<ChildEnd> end;
  };
  void Run();
  // Waits for the child and records its end.
  static void Reap(const Child& child);

  mutable std::mutex mutex_;
  // By pidfd.
  std::map<int, Child> children_;
  std::thread thread_;
  std::condition_variable idle_;
  bool running_ = false;
  bool stopping_ = false;
  // Wakes the thread when a child is added or the reaper stops.
  int wake_fd_ = -1;
};

}  // namespace tarnwick
