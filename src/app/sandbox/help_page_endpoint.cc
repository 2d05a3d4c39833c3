// "kavro3help/tarnwick/frame.html": the provider's help page that the control's "Instructions
// and Help" links open. The sandbox's says what the demo holds and how to try it.
#include "app/sandbox/sandbox_endpoints.h"

namespace tarnwick::sandbox {

// Serves the same fixed HTML page for every call, reading neither the sandbox state nor the
// request.
SandboxReply HandleHelpPage(SandboxState&, const SandboxCall&) {
  SandboxReply reply;
  // The body is UTF-8 text, so the charset is declared both here and in the page's meta tag.
  reply.content_type = "text/html; charset=utf-8";
  // The page lists the demo accounts by subscriber and walks through sending an order. Nothing
  // here reads the sandbox data, so the text must be kept in step with the accounts the data
  // holds.
  reply.body =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>Tarnwick help (sandbox provider)</title></head>\n<body>\n"
      "<h1>Tarnwick: instructions and help</h1>\n"
      "<p>This is the sandbox provider, a stand-in for a credit-report provider's server: "
      "nothing here reaches a real bureau, and every order gets a made-up report.</p>\n"
      "<h2>Accounts</h2>\n<p>Provider DEMO, subscriber 1001:</p>\n<ul>\n"
      "<li><code>officer</code> / <code>Pass1234</code>: a loan officer (the demo logs in as "
      "this user)</li>\n"
      "<li><code>super</code> / <code>Super123</code>: a supervisor, who may change and lock "
      "the options (the Setup link)</li>\n"
      "<li><code>expiring</code> / <code>Soon1234</code>: a password about to expire; the "
      "login offers to change it</li>\n"
      "<li><code>expired</code> / <code>Old12345</code>: an expired password, changed at "
      "login</li>\n</ul>\n<p>Subscriber 1002: <code>clerk</code> / <code>Clerk123</code>.</p>\n"
      "<h2>Sending an order</h2>\n<ol>\n"
      "<li>Export the borrower from Point (the demo leaves a sample order waiting).</li>\n"
      "<li>Choose a product on the control and, for a product paid by card, fill in the "
      "card.</li>\n<li>Press Submit. The report comes back on a later mailbox check, into "
      "Point and to the printer.</li>\n</ol>\n"
      "<p>The Setup link opens the options: which LOS this workstation uses, the default "
      "product, and printing.</p>\n</body></html>\n";
  // Only the content type and body are set; the reply's other fields keep their defaults.
  return reply;
}

}  // namespace tarnwick::sandbox
