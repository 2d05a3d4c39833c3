// Environment variables set for one test.
#include "testing/scoped_variable.h"

#include <cstdlib>

namespace tarnwick::testing {

// Remembers the previous value, if there was one, before overwriting or removing it, so the
// destructor can put back exactly what was there. Only the pointer `name` is kept, so that string
// must outlive this object.
ScopedVariable::ScopedVariable(const char* name, const std::optional<std::string>& value)
    : name_(name) {
  if (const char* was = std::getenv(name)) saved_ = was;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// Restores the saved value, or unsets the variable if it was unset before.
ScopedVariable::~ScopedVariable() {
  if (saved_) {
    setenv(name_, saved_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

}  // namespace tarnwick::testing
