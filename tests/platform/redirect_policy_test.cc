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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(!RedirectRefusal(c.from, c.to, c.carries_password).has_value(), c.followed);
  }
}

}  // namespace
}  // namespace tarnwick
