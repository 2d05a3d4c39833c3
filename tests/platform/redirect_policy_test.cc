// Which redirects the HTTP client follows, by the addresses alone.
#include "platform/redirect_policy.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(RedirectPolicyTest, PasswordsStayOnTheirServerAndHttpsNeverGoesPlain) {
  struct Case {
    const char* from;
    const char* to;
    bool carries_password;
    bool followed;
  };
  const Case cases[] = {
      {"https://r.example/Tarnwick/Login.asp", "https://r.example/v2/Login.asp", true, true},
      {"https://r.example/a", "https://R.EXAMPLE:443/b", true, true},
      {"http://r.example/a", "http://r.example:80/b", true, true},
      {"https://r.example/a", "https://r.example:8443/b", true, false},
      {"https://r.example/a", "https://other.example/a", true, false},
      {"http://r.example/a", "https://r.example/a", true, false},
      {"https://r.example/a", "https://other.example/a", false, true},
      {"http://r.example/a", "https://other.example/a", false, true},
      // Never from https to plain http, password or not.
      {"https://r.example/a", "http://r.example/a", false, false},
      {"https://r.example/a", "http://r.example:443/a", true, false},
      {"http://r.example/a", "ftp://r.example/a", false, false},
      {"http://r.example/a", "file:///etc/passwd", false, false},
      // A server elsewhere never sends the agent to this computer's own addresses.
      {"https://r.example/a", "http://127.0.0.1:8470/control?URL=x&DEBUG=1", false, false},
      {"http://r.example/a", "http://127.0.0.1:8470/control", false, false},
      {"http://r.example/a", "http://localhost:8470/", false, false},
      {"http://r.example/a", "http://LOCALHOST./", false, false},
      {"http://r.example/a", "http://a.localhost/", false, false},
      {"http://r.example/a", "http://[::1]:8470/", false, false},
      {"http://r.example/a", "http://[::ffff:127.0.0.1]:8470/", false, false},
      {"http://r.example/a", "http://2130706433:8470/", false, false},
      {"http://r.example/a", "http://127.1:8470/", false, false},
      {"http://r.example/a", "http://0x7f.1:8470/", false, false},
      {"http://r.example/a", "http://0.0.0.0:8470/", false, false},
      {"http://r.example/a", "http://127.0.0.1.nip.example/", false, true},
      // A provider on this computer (the sandbox) may move its own pages.
      {"http://127.0.0.1:9000/a", "http://127.0.0.1:9000/b", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(!RedirectRefusal(c.from, c.to, c.carries_password).has_value(), c.followed);
  }
}

}  // namespace
}  // namespace tarnwick
