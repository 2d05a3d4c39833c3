// Refused connections counted and said once a minute.
#include "app/web/refusal_log.h"

#include <fmt/format.h>

namespace tarnwick::web {

RefusalLog::RefusalLog(std::function<void(const std::string&)> note, Clock now)
    : note_(std::move(note)), now_(std::move(now)) {}

std::string RefusalLog::Whose(std::optional<uid_t> owner) {
  return owner ? fmt::format("of user {}", *owner) : std::string("whose owner is unknown");
}

// Callers hold mutex_. The count is reset even without a note_ sink, so it never carries past a
// line that would have been said.
void RefusalLog::SayCounted() {
  if (counted_ == 0) return;
  if (note_) {
    note_(fmt::format("{} more connection{} refused in the last minute or more (the last {}).",
                      counted_, counted_ == 1 ? " was" : "s were", Whose(last_owner_)));
  }
  counted_ = 0;
}

// The first refusal only sets last_said_ and is said at once, without being counted. For example,
// with refusals at 0s, 20s and 70s: 0s is said; 20s makes counted_ 1; 70s makes it 2 and, a minute
// having passed, says "2 more connections were refused" and sets last_said_ to 70s.
void RefusalLog::Refused(std::optional<uid_t> owner) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  if (!last_said_) {
    last_said_ = now;
    if (note_) {
      note_(
          fmt::format("A connection {} was refused: only this user's own programs may use the "
                      "agent. Further refusals are counted once a minute.",
                      Whose(owner)));
    }
    return;
  }
  ++counted_;
  last_owner_ = owner;
  if (now - *last_said_ >= kInterval) {
    SayCounted();
    last_said_ = now;
  }
}

// Needed because counted refusals are otherwise said only when a later refusal arrives after the
// interval.
void RefusalLog::Flush() {
  std::lock_guard lock(mutex_);
  SayCounted();
}

}  // namespace tarnwick::web
