// The change counter that stamps every property change. A form has its own until it is
// attached to an event loop; then all forms of the loop share the loop's, so one number
// answers "what changed since N" for the whole control instance.
#pragma once

#include <cstdint>

namespace tarnwick {

class VersionCounter {
 public:
  // The number of the latest change (0 before any).
  uint64_t Current() const { return current_; }
  // Stamps a new change.
  uint64_t Next() { return ++current_; }
  // Moves on to at least `version`, so numbers never go back when forms change counters.
  void CatchUp(uint64_t version) {
    if (version > current_) current_ = version;
  }

 private:
  uint64_t current_ = 0;
};

}  // namespace tarnwick
