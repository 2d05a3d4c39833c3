// The workstation's bound on the memory of answers.
#include "platform/answer_gate.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tarnwick {

namespace {
// How often a waiting answer asks whether its control is still there.
constexpr std::chrono::milliseconds kAskEvery{50};
}  // namespace

// The moved-from share is left empty, so its destructor gives nothing back.
AnswerGate::Share::Share(Share&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      given_(std::exchange(other.given_, 0)) {}

AnswerGate::Share& AnswerGate::Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    // This share's own bytes go back to the gate before it takes over the other's.
    Release();
    gate_ = std::exchange(other.gate_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    given_ = std::exchange(other.given_, 0);
  }
  return *this;
}

void AnswerGate::Share::Release() {
  AnswerGate* gate = std::exchange(gate_, nullptr);
  const std::size_t bytes = std::exchange(bytes_, 0);
  const std::size_t given = std::exchange(given_, 0);
  // Only the part not given back already returns: with 10 bytes of which 7 were given, 3 go back.
  if (gate != nullptr && bytes > given) gate->Give(bytes - given);
}

void AnswerGate::Share::GiveBack(std::size_t keep) {
  // A share gives back at most once; keeping all its bytes or more gives nothing.
  if (gate_ == nullptr || given_ != 0 || keep >= bytes_) return;
  given_ = bytes_ - keep;
  gate_->Give(given_);
}

bool AnswerGate::Share::TakeBack(const std::function<bool()>& abandoned) {
  if (gate_ == nullptr) return false;
  if (given_ == 0) return true;
  // The bytes are taken as a new share, which is then emptied so that its destructor does not give
  // them back.
  Share again = gate_->Acquire(given_, abandoned);
  if (!again) {
    // Once abandoned, the bytes this share still kept go back and the share is left empty.
    Release();
    return false;
  }
  // The bytes taken again are this share's once more.
  again.gate_ = nullptr;
  again.bytes_ = 0;
  given_ = 0;
  return true;
}

AnswerGate::Share AnswerGate::Acquire(std::size_t bytes, const std::function<bool()>& abandoned) {
  // A request of zero takes 1 byte; one larger than the budget takes all of it, so it waits until
  // nothing else is held.
  const std::size_t wanted = std::clamp<std::size_t>(bytes, 1, budget_);
  std::unique_lock lock(mutex_);
  while (used_ + wanted > budget_) {
    if (abandoned && abandoned()) return {};
    // The timed wait lets `abandoned` be asked every 50 ms even when no bytes are freed.
    freed_.wait_for(lock, kAskEvery);
  }
  used_ += wanted;
  return Share(this, wanted);
}

std::size_t AnswerGate::InUse() const {
  std::lock_guard lock(mutex_);
  return used_;
}

void AnswerGate::Give(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    used_ -= bytes;
  }
  // Every waiter is woken, because the freed bytes may be enough for more than one request of a
  // different size.
  freed_.notify_all();
}

}  // namespace tarnwick
