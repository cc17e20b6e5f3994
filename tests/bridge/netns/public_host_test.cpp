// Redirects from a public-looking host into this machine: run inside a network namespace whose
// loopback device carries 203.0.113.10 and 203.0.113.11 besides 127.0.0.1 (run_in_netns.sh).
#include <gtest/gtest.h>

#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_certificates.h"
#include "support/test_server.h"
#include "support/tinyproxy.h"

namespace korvane::bridge::testing {
namespace {

constexpr const char* kPublic = "203.0.113.10";
constexpr const char* kOtherPublic = "203.0.113.11";
constexpr const char* kLoopback = "127.0.0.1";

struct HostCase {
  const char* name;
  bool https;
  const char* target_host;
  bool via_proxy;  // then the connected address is the proxy's, and the host name decides
  bool followed;
};

class FromPublicHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(FromPublicHost, NeverRedirectsIntoThisMachine) {
  const HostCase& c = GetParam();
  if (c.https && test_ca_dir().empty()) GTEST_SKIP() << "the build's test root came without a key";
  auto tls_for = [&c](const char* host) {
    return c.https ? std::optional<TlsOptions>(issue_certificate({{}, {host}})) : std::nullopt;
  };
  TestServer target([](const RecordedRequest&) { return respond(200, "inside", {}, "OK"); },
                    tls_for(c.target_host), c.target_host);
  std::string location = target.url("/landing");
  TestServer start(
      [location](const RecordedRequest&) {
        return respond(302, "", {{"Location", location}}, "Found");
      },
      tls_for(kPublic), kPublic);

  std::optional<Tinyproxy> proxy;
  if (c.via_proxy) proxy.emplace();
  std::optional<std::string> proxy_url;
  if (proxy) proxy_url = proxy->url();
  ScopedEnv env({{"HTTPS_PROXY", proxy_url}, {"HTTP_PROXY", proxy_url}});
  Answer answer = fetch(start.url("/go"));
  if (c.followed) {
    expect_success(answer, 200);
    EXPECT_EQ(answer.json["body"], "inside");
    EXPECT_EQ(target.requests().size(), 1U);
  } else {
    expect_failure(answer, "following a redirect failed", start.url("/go"));
    EXPECT_TRUE(target.requests().empty()) << "the connection is made, no request is sent on it";
  }
  if (proxy) {
    EXPECT_NE(proxy->log().find(kPublic), std::string::npos) << "went through the proxy";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromPublicHost,
    ::testing::Values(HostCase{"SecureToLoopback", true, kLoopback, false, false},
                      HostCase{"PlainToLoopback", false, kLoopback, false, false},
                      HostCase{"SecureToLoopbackViaProxy", true, kLoopback, true, false},
                      HostCase{"PlainToLoopbackViaProxy", false, kLoopback, true, false},
                      HostCase{"SecureToOtherPublic", true, kOtherPublic, false, true},
                      HostCase{"PlainToOtherPublic", false, kOtherPublic, false, true},
                      HostCase{"SecureToOtherPublicViaProxy", true, kOtherPublic, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::bridge::testing
