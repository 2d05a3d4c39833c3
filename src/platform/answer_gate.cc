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

AnswerGate::Share::Share(Share&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      given_back_(std::exchange(other.given_back_, false)) {}

AnswerGate::Share& AnswerGate::Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    Release();
    gate_ = std::exchange(other.gate_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    given_back_ = std::exchange(other.given_back_, false);
  }
  return *this;
}

void AnswerGate::Share::Release() {
  AnswerGate* gate = std::exchange(gate_, nullptr);
  const std::size_t bytes = std::exchange(bytes_, 0);
  if (gate != nullptr && !std::exchange(given_back_, false)) gate->Give(bytes);
}

void AnswerGate::Share::GiveBack() {
  if (gate_ == nullptr || given_back_) return;
  given_back_ = true;
  gate_->Give(bytes_);
}

bool AnswerGate::Share::TakeBack(const std::function<bool()>& abandoned) {
  if (gate_ == nullptr) return false;
  if (!given_back_) return true;
  Share again = gate_->Acquire(bytes_, abandoned);
  given_back_ = false;
  gate_ = nullptr;
  bytes_ = 0;
  *this = std::move(again);
  return static_cast<bool>(*this);
}

AnswerGate::Share AnswerGate::Acquire(std::size_t bytes, const std::function<bool()>& abandoned) {
  const std::size_t wanted = std::clamp<std::size_t>(bytes, 1, budget_);
  std::unique_lock lock(mutex_);
  while (used_ + wanted > budget_) {
    if (abandoned && abandoned()) return {};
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
  freed_.notify_all();
}

}  // namespace tarnwick
