// The provider's page that hosts the workstation's control, and the LOS list published
// beside it ("Tarnwick/Tarnwick.asp", "Tarnwick/LOSList.XML").
#include <fmt/format.h>

#include "app/sandbox/sandbox_endpoints.h"
#include "support/html_text.h"

namespace tarnwick::sandbox {
namespace {

// The agent's address with the control page's path: "http://127.0.0.1:8470" and
// "http://127.0.0.1:8470/" both give "http://127.0.0.1:8470/control".
std::string ControlPageOf(std::string agent) {
  while (agent.ends_with('/')) agent.pop_back();
  return agent + "/control";
}

// What a provider's page shows in place of the control when the workstation's agent is not
// running: the frame would show only the browser's error. The page asks the agent for a small
// file of the face first; when nobody answers, it says what to start.
constexpr const char* kAgentMissingFallback =
    "<div id=\"tarnwick-missing\" role=\"alert\" hidden><p><strong>Tarnwick is not running on "
    "this computer.</strong> The credit order control comes from it. Start it (in a terminal: "
    "<code>tarnwick run</code>, or the Tarnwick service), then reload this page.</p></div>\n"
    "<script>\n"
    "(function () {\n"
    "  var frame = document.getElementById('tarnwick');\n"
    "  var face = frame.dataset.agent.replace(/\\/control$/, '/face/face.css');\n"
    "  fetch(face, { mode: 'no-cors', cache: 'no-store' }).catch(function () {\n"
    "    frame.hidden = true;\n"
    "    document.getElementById('tarnwick-missing').hidden = false;\n"
    "  });\n"
    "})();\n"
    "</script>";

}  // namespace

// Query: P, S, U (the identity, as the LOS settings' URL gives it) and, optionally, agent:
// the address of the local agent whose control the page then embeds. The page embeds it as
// a provider's page would: across origins, passing its own address as PageURL, since the
// browser tells the agent only its origin.
SandboxReply HandleHostPage(SandboxState&, const SandboxCall& call) {
  const std::string agent = call.Value("agent");
  std::string control;
  if (agent.empty()) {
    control =
        "<p>Open this page with <code>&amp;agent=http://127.0.0.1:PORT</code> to embed the "
        "agent running on that port.</p>";
  } else {
    const std::string source =
        WithQuery(ControlPageOf(agent), {{"ProviderID", call.Value("P")},
                                         {"SubscriberID", call.Value("S")},
                                         {"UserID", call.Value("U")},
                                         {"URL", call.base_url},
                                         {"PageURL", call.base_url + kHostPagePath}});
    control = fmt::format(
        "<iframe id=\"tarnwick\" src=\"{}\" data-agent=\"{}\" width=\"720\" height=\"480\" "
        "title=\"Credit orders\"></iframe>\n{}",
        EscapeHtml(source), EscapeHtml(ControlPageOf(agent)), kAgentMissingFallback);
  }
  SandboxReply reply;
  reply.content_type = "text/html; charset=utf-8";
  reply.body = fmt::format(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Credit "
      "Reports</title>"
      "</head>"
      "\n<body><h1>Credit Reports</h1>\n<p>Provider {}, subscriber {}, user {}.</p>\n{}\n"
      "</body></html>\n",
      EscapeHtml(call.Value("P")), EscapeHtml(call.Value("S")), EscapeHtml(call.Value("U")),
      control);
  return reply;
}

SandboxReply HandleLosList(SandboxState& state, const SandboxCall&) {
  SandboxReply reply;
  reply.content_type = "text/xml";
  reply.body = state.Read([](const SandboxData& data) { return data.los_list; });
  return reply;
}

}  // namespace tarnwick::sandbox
