// The end of whatever a control was doing when its page went away.
#pragma once

#include <stdexcept>

namespace tarnwick {

// Raised when the control is asked to reach its server after its page has gone: it ends the
// operation under way without a message (nobody is left to read one). Not a ControlError, so
// no error report catches it on the way out.
class ControlClosing : public std::runtime_error {
 public:
  ControlClosing() : std::runtime_error("the control is closing: its page has gone") {}
};

}  // namespace tarnwick
