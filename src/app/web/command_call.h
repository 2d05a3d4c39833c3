// What the handlers of the command table share: the call they get, the refusal they throw
// and the readers of request fields that refuse a wrong field with 400.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "app/web/command_surface.h"

namespace tarnwick::web {

// A refusal with its HTTP status.
class CommandError : public std::runtime_error {
 public:
  CommandError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

// One command for one control, its id and token checked.
struct CommandCall {
  InstanceRegistry& instances;
  std::shared_ptr<ControlInstance> instance;
  const nlohmann::json& request;
};

CommandReply Ok();
// A text field; `fallback` when absent, 400 when of another type.
std::string Text(const nlohmann::json& request, const char* name, std::string fallback = "");
std::string RequiredText(const nlohmann::json& request, const char* name);
// A whole number within [low, high]; `fallback` when absent, 400 otherwise.
int64_t Number(const nlohmann::json& request, const char* name, int64_t fallback, int64_t low,
               int64_t high);
int64_t RequiredNumber(const nlohmann::json& request, const char* name, int64_t low, int64_t high);
// Queues the task on the control's loop; 404 when the control has ended.
void PostOrGone(ControlInstance& instance, std::function<void(ControlInstance::Loop&)> task);

}  // namespace tarnwick::web
