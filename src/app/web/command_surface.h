// The one command endpoint of the page: every user action, message-box answer and the
// page's goodbye arrive here as a JSON object {"instance", "token", "command", …} and are
// dispatched from a table. The same surface serves HTTP and in-process callers (tests).
// Actions on forms are queued for the control's loop; the reply says they were taken, and
// the page sees their effect in the next snapshot (its "applied" names the last one).
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "app/web/instance_registry.h"

namespace tarnwick::web {

struct CommandReply {
  int status = 200;
  nlohmann::json body;  // {"ok": true} or {"error": "…"}
};

struct CommandCall;

// One entry of a command table: the "command" name and its handler.
struct Command {
  std::string_view name;
  CommandReply (*run)(const CommandCall& call);
};

class CommandSurface {
 public:
  // `extra` adds commands beyond the page's own (the test agent adds its hooks so).
  explicit CommandSurface(InstanceRegistry& instances, std::span<const Command> extra = {});

  // Never throws: bad JSON and bad fields are 400, an unknown instance, command, form,
  // control or message box 404, a wrong token 403.
  CommandReply RunBody(std::string_view body) const;
  CommandReply Run(const nlohmann::json& request) const;

 private:
  InstanceRegistry& instances_;
  std::span<const Command> extra_;
};

}  // namespace tarnwick::web
