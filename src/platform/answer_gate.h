// The workstation's bound on the memory of answers: every control's answers are received and
// read under one budget of bytes, so that however many controls receive a big answer at once,
// only as many as the budget holds are taken in and read at the same time. Small answers (the
// everyday ones) never wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace tarnwick {

class AnswerGate {
 public:
  // An answer up to this many bytes needs no share of the budget.
  static constexpr std::size_t kFreeBytes = std::size_t{256} << 10;
  // The budget of a workstation: one answer at the client's cap, or several smaller ones.
  static constexpr std::size_t kWorkstationBudget = std::size_t{32} << 20;

  explicit AnswerGate(std::size_t budget = kWorkstationBudget) : budget_(budget) {}
  AnswerGate(const AnswerGate&) = delete;
  AnswerGate& operator=(const AnswerGate&) = delete;

  // A part of the budget, given back when the share goes. An empty share holds nothing.
  class Share {
   public:
    Share() = default;
    Share(Share&& other) noexcept;
    Share& operator=(Share&& other) noexcept;
    ~Share() { Release(); }
    explicit operator bool() const { return gate_ != nullptr; }
    std::size_t Bytes() const { return bytes_; }
    void Release();
    // Gives the bytes back for a while, all but `keep` of them: its holder waits for the
    // person, however long that takes, and holds up no other answer meanwhile beyond what it
    // keeps in memory. Nothing when given back already.
    void GiveBack(std::size_t keep = 0);
    // Takes the bytes given back again, waiting until they are free; gives up, leaving the
    // share empty, once `abandoned` says so. True when the share holds its bytes again.
    bool TakeBack(const std::function<bool()>& abandoned);

   private:
    friend class AnswerGate;
    Share(AnswerGate* gate, std::size_t bytes) : gate_(gate), bytes_(bytes) {}
    AnswerGate* gate_ = nullptr;
    std::size_t bytes_ = 0;  // of the budget while nothing is given back
    std::size_t given_ = 0;  // of bytes_, given back for a while
  };

  // Waits until `bytes` of the budget are free and takes them; an answer larger than the
  // whole budget takes all of it (it waits until it is the only one). Gives up, returning an
  // empty share, once `abandoned` says so: it is asked several times a second while waiting,
  // and only then.
  Share Acquire(std::size_t bytes, const std::function<bool()>& abandoned);

  // The bytes of the budget shares hold now.
  std::size_t InUse() const;

 private:
  void Give(std::size_t bytes);

  const std::size_t budget_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t used_ = 0;
};

}  // namespace tarnwick
