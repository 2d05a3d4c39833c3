// The step a procedure has reached, for the error report that names where it failed
// ("Error N: <description> in <Step>.<Procedure>:<Source>"). The procedure that catches and
// reports owns the trail; what it calls marks its own steps on it, each inside a Scope.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tarnwick {

class StepTrail {
 public:
  // A callee's part of the trail: its steps stand while it runs. Left normally, the step the
  // caller had is back; left by an error, the callee's last step stays for the report.
  class Scope {
   public:
    explicit Scope(StepTrail& trail)
        : trail_(trail), outer_(trail.current_), errors_(std::uncaught_exceptions()) {}
    ~Scope() {
      if (std::uncaught_exceptions() == errors_) trail_.current_ = std::move(outer_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    void Mark(std::string_view step) { trail_.Mark(step); }

   private:
    StepTrail& trail_;
    std::string outer_;
    int errors_;
  };

  // The step the procedure has reached.
  void Mark(std::string_view step) { current_ = step; }
  const std::string& Current() const { return current_; }

 private:
  std::string current_;
};

}  // namespace tarnwick
