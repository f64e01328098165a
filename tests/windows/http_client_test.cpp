// The WinHTTP download against the test server of scripts/windows-tests.sh
// (tests/windows/support/test_server.mjs), whose CA the prefix trusts.
#include "src/platform/update/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* ports = std::getenv("VQ_TEST_SERVER_PORTS");
    // A fatal failure in SetUp makes gtest skip the test body, and the null pointer never reaches
    // the parser.
    ASSERT_TRUE(ports) << "VQ_TEST_SERVER_PORTS is unset: run these tests through "
                          "scripts/windows-tests.sh, which starts the test server";
    m_ports = nlohmann::json::parse(ports);
  }

  // "https://localhost:<port of server><path>"
  std::string url(const char* server, const std::string& path) const {
    // Going through string_view compares the characters; == on two char pointers would compare
    // addresses. Every key but "http" gets https, so "wrongHost" and "untrusted" do too.
    const char* scheme = std::string_view(server) == "http" ? "http" : "https";
    // at() throws for a server name that is not in the table, so a misspelt key fails the test.
    return std::string(scheme) + "://localhost:" + std::to_string(m_ports.at(server).get<int>()) +
           path;
  }

  static Result<HttpResponse> get(const std::string& address, std::size_t limit = 1 << 20) {
    // The limit is 1,048,576 bytes unless the test passes its own; the Accept value set here is
    // what the /accept answers are compared with.
    return http_get(address, {.accept = "application/json", .max_body_bytes = limit});
  }

  static std::string body(const HttpResponse& response) {
    return {response.body.begin(), response.body.end()};
  }

 private:
  nlohmann::json m_ports;
};

TEST_F(HttpClientTest, DownloadsOverHttpsWithTheAcceptHeader) {
  auto ok = get(url("https", "/ok"));
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(body(*ok), "hello from the test server");

  auto accept = get(url("https", "/accept"));
  ASSERT_TRUE(accept) << accept.error().message;
  EXPECT_EQ(body(*accept), "application/json");

  auto plain = get(url("http", "/ok"));
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(body(*plain), "hello from the test server");
}

TEST_F(HttpClientTest, AnyStatusIsAnAnswer) {
  auto missing = get(url("https", "/status/404"));
  // The result holds a response even for 404, so a caller must look at the status itself.
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(status_text(missing->status), "404 Not Found");
}

TEST_F(HttpClientTest, FollowsUpToTenRedirectsOverHttps) {
  auto ten = get(url("https", "/redirect/10"));
  ASSERT_TRUE(ten) << ten.error().message;
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(body(*ten), "hello from the test server");

  // Ten hops pass and an eleventh fails, which pins the limit on both sides.
  auto eleven = get(url("https", "/redirect/11"));
  ASSERT_FALSE(eleven);
  EXPECT_NE(eleven.error().message.find("after 10 redirects"), std::string::npos)
      << eleven.error().message;

  // An absolute address to another server is followed like a relative one.
  auto elsewhere = get(url("https", "/redirect-to/") + url("https", "/accept"));
  // The body repeats the Accept value, so the header is sent again on the request after the hop.
  ASSERT_TRUE(elsewhere) << elsewhere.error().message;
  EXPECT_EQ(body(*elsewhere), "application/json");
}

TEST_F(HttpClientTest, ARedirectToPlainHttpIsRefused) {
  // The plain server answers /ok, so only the rule can stop the hop.
  for (const std::string& start : {url("https", "/redirect-to/"), url("http", "/redirect-to/")}) {
    // The second start is itself plain http. A direct plain request succeeds in the first test, so
    // the refusal applies to the target of a redirect, not to the address the caller gave.
    auto downgraded = get(start + url("http", "/ok"));
    ASSERT_FALSE(downgraded) << start;
    EXPECT_NE(downgraded.error().message.find("which is not https"), std::string::npos)
        << downgraded.error().message;
  }
}

TEST_F(HttpClientTest, ABodyOverTheLimitFails) {
  for (const char* path : {"/bytes/4097", "/chunked/5000"}) {
    auto big = get(url("https", path), 4096);
    ASSERT_FALSE(big) << path;
    EXPECT_NE(big.error().message.find("larger than the limit of 4096 bytes"), std::string::npos)
        << big.error().message;
  }
  // The limit is inclusive: 4096 bytes pass where 4097 fail.
  auto exact = get(url("https", "/bytes/4096"), 4096);
  ASSERT_TRUE(exact) << exact.error().message;
  EXPECT_EQ(exact->body.size(), 4096u);
}

// Wine reports every TLS failure as the same code, so the tests ask only that
// the request is refused.
TEST_F(HttpClientTest, ACertificateForAnotherHostOrFromNoTrustedCaIsRefused) {
  for (const char* server : {"wrongHost", "untrusted"}) {
    auto refused = get(url(server, "/ok"));
    ASSERT_FALSE(refused) << server;
    EXPECT_EQ(refused.error().code, Error::Code::Network) << server;
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(refused.error().message.rfind("error sending request for url (", 0), 0u)
        << refused.error().message;
  }
}

}  // namespace
}  // namespace platform
