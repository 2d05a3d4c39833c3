// The one command endpoint of the page: every user action, message-box answer and the
// page's goodbye arrive here as a JSON object {"instance", "token", "command", …} and are
// dispatched from a table. The same surface serves HTTP and in-process callers (tests).
// Actions on forms are queued for the control's loop; the reply says they were taken, and
// the page sees their effect in the next snapshot (its "applied" names the last one).
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "app/web/instance_registry.h"

namespace tarnwick::web {

struct CommandReply {
  int status = 200;
  nlohmann::json body;  // {"ok": true} or {"error": "…"}
};

class CommandSurface {
 public:
  // Test hooks add the commands only tests may use (test_hooks.h).
  CommandSurface(InstanceRegistry& instances, bool test_hooks);

  // Never throws: bad JSON and bad fields are 400, an unknown instance, command, form,
  // control or message box 404, a wrong token 403.
  CommandReply RunBody(std::string_view body) const;
  CommandReply Run(const nlohmann::json& request) const;

 private:
  InstanceRegistry& instances_;
  bool test_hooks_;
};

}  // namespace tarnwick::web
