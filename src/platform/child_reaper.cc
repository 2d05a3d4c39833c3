// One thread polling a descriptor per child (pidfd), started with the first child and ended
// with the last.
#include "platform/child_reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/thread_name.h"

namespace tarnwick {

ChildReaper::~ChildReaper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (wake_fd_ >= 0) eventfd_write(wake_fd_, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (const auto& [fd, child] : children_) close(fd);
  if (wake_fd_ >= 0) close(wake_fd_);
}

std::shared_ptr<ChildEnd> ChildReaper::Watch(pid_t pid) {
  auto end = std::make_shared<ChildEnd>();
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    // No descriptor for it (a kernel without pidfds): the child is waited for on its own.
    std::thread([pid, end] {
      NameThisThread("child-reaper");
      Reap(Child{pid, end});
    }).detach();
    return end;
  }
  std::lock_guard lock(mutex_);
  if (wake_fd_ < 0) wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  children_.emplace(fd, Child{pid, end});
  if (running_) {
    eventfd_write(wake_fd_, 1);
    return end;
  }
  // The last thread set running_ false under the lock and touches nothing after it.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread([this] {
    NameThisThread("child-reaper");
    Run();
  });
  return end;
}

bool ChildReaper::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void ChildReaper::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !running_; });
}

void ChildReaper::Reap(const Child& child) {
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(child.pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  std::lock_guard lock(child.end->mutex);
  child.end->ended = true;
  child.end->status = got == child.pid ? status : 0;
  child.end->changed.notify_all();
}

void ChildReaper::Run() {
  std::vector<pollfd> polled;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || children_.empty()) {
        running_ = false;
        idle_.notify_all();
        return;
      }
      polled.assign(1, pollfd{wake_fd_, POLLIN, 0});
      for (const auto& [fd, child] : children_) polled.push_back(pollfd{fd, POLLIN, 0});
    }
    if (poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) continue;
    if (polled[0].revents != 0) {
      eventfd_t ignored = 0;
      eventfd_read(wake_fd_, &ignored);
    }
    for (size_t i = 1; i < polled.size(); ++i) {
      if (polled[i].revents == 0) continue;
      Child child{0, nullptr};
      {
        std::lock_guard lock(mutex_);
        auto it = children_.find(polled[i].fd);
        if (it == children_.end()) continue;
        child = it->second;
        children_.erase(it);
      }
      // A readable pidfd means the child has ended: this wait returns at once.
      Reap(child);
      close(polled[i].fd);
    }
  }
}

}  // namespace tarnwick
