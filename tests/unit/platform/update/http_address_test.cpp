// Which addresses the updater takes, as each platform's URL parser reads them
// (curl's on Linux, WinHTTP's on Windows): the same cases on both.
#include <gtest/gtest.h>

#include "src/platform/update/http_client.h"

namespace platform {
namespace {

TEST(HttpAddress, OnlyHttpsOrThisMachinesPlainHttpIsTaken) {
  struct Case {
    const char* url;
    bool valid;
    bool taken;
  } cases[] = {
      {"https://updates.example.com/download/latest.json", true, true},
      {"https://localhost:8443/download/app.exe?x=1", true, true},
      {"HTTPS://EXAMPLE.COM/", true, true},
      {"http://127.0.0.1:47821/v1/health", true, true},
      {"http://localhost/latest.json", true, true},
      {"http://[::1]:8080/latest.json", true, true},
      {"http://example.com/latest.json", true, false},
      {"http://127.0.0.2/latest.json", true, false},
      {"http://localhost.example.com/latest.json", true, false},
      {"", false, false},
      {"not a url", false, false},
      {"/download/latest.json", false, false},
      {"https://", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_url(c.url), c.valid) << c.url;
    EXPECT_EQ(is_https_or_loopback(c.url), c.taken) << c.url;
  }
}

TEST(HttpAddress, AnIpv6HostIsWrittenInBrackets) {
  const auto parts = parse_url("http://[::1]:8080/x");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->scheme, "http");
  EXPECT_EQ(parts->host, "[::1]");
}

}  // namespace
}  // namespace platform
