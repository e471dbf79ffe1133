/*
 * Checks which addresses may replace Google's endpoints, first as a plain rule over a table and
 * then through the endpoints read from the environment. The rule takes the build kind as an
 * argument, so any build can test both kinds. The environment test is compiled only with NDEBUG,
 * because developer builds accept the plain http address it expects to be refused.
 */
#include "desktop_sign_in.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

namespace vessra::shell {
namespace {

TEST(EndpointOverride, ReleaseBuildsAcceptOnlyHttpsOrLoopback) {
  const struct {
    const char* address;
    bool release;
    bool allowed;
  } cases[] = {
      {"https://oauth.example.com/token", true, true},
      {"HTTPS://Oauth.Example.com/token", true, true},
      {"http://127.0.0.1:8080/token", true, true},
      {"http://localhost:8080/token", true, true},
      {"http://LocalHost/token", true, true},
      {"http://[::1]:8080/token", true, true},
      {"http://oauth.example.com/token", true, false},
      {"http://10.0.0.2/token", true, false},
      {"http://127.0.0.2/token", true, false},
      {"http://127.0.0.1.example.com/token", true, false},
      {"http://127.0.0.1@evil.example.com/token", true, false},
      {"http://localhost.evil.example.com/token", true, false},
      {"ftp://127.0.0.1/token", true, false},
      {"file:///tmp/token", true, false},
      {"https:///token", true, false},
      {"127.0.0.1:8080/token", true, false},
      {"not a url", true, false},
      // Developer builds may point at a stand-in elsewhere, but still only over http(s).
      {"http://oauth.example.com/token", false, true},
      {"http://10.0.0.2/token", false, true},
      {"ftp://oauth.example.com/token", false, false},
      {"file:///tmp/token", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(endpointOverrideAllowed(QString::fromUtf8(c.address), c.release), c.allowed)
        << c.address << (c.release ? " (release)" : " (developer)");
  }
}

#ifdef NDEBUG
// Each override is judged separately: the refused token address does not stop the loopback
// user-info address from being used.
TEST(EndpointOverride, ARefusedOverrideLeavesGooglesOwnAddress) {
  qputenv("VESSRA_GOOGLE_TOKEN_URL", "http://oauth.example.com/token");
  qputenv("VESSRA_GOOGLE_USERINFO_URL", "http://127.0.0.1:9/v1/userinfo");
  const GoogleEndpoints endpoints = googleEndpointsFromEnvironment();
  qunsetenv("VESSRA_GOOGLE_TOKEN_URL");
  qunsetenv("VESSRA_GOOGLE_USERINFO_URL");
  EXPECT_EQ(endpoints.token, QStringLiteral("https://oauth2.googleapis.com/token"));
  EXPECT_EQ(endpoints.userInfo, QStringLiteral("http://127.0.0.1:9/v1/userinfo"));
}
#endif

}  // namespace
}  // namespace vessra::shell
