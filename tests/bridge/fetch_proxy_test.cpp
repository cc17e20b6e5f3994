// Proxies from the environment, read at each call, with tinyproxy as a real CONNECT proxy.
#include <gtest/gtest.h>

#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_certificates.h"
#include "support/test_server.h"
#include "support/tinyproxy.h"

namespace korvane::bridge::testing {
namespace {

TestServer::Handler answer_ok() {
  return [](const RecordedRequest& request) {
    return respond(200, "via " + request.target, {}, "OK");
  };
}

std::string dead_proxy() { return "http://127.0.0.1:" + std::to_string(unused_port()); }

class Proxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test_ca_dir().empty()) GTEST_SKIP() << "the build's test root came without a key";
  }
};

TEST_F(Proxy, HttpsRequestIsTunnelledThroughHttpsProxy) {
  Tinyproxy proxy;
  TestServer server(answer_ok(), loopback_certificate());
  ScopedEnv env({{"HTTPS_PROXY", proxy.url()}});
  Answer answer = fetch(server.url("/tunnel"));
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], "via /tunnel");
  EXPECT_NE(proxy.log().find("CONNECT 127.0.0.1:" + std::to_string(server.port())),
            std::string::npos)
      << proxy.log();
}

TEST_F(Proxy, LowerCaseVariableAndAllProxyWork) {
  Tinyproxy proxy;
  TestServer server(answer_ok(), loopback_certificate());
  for (const char* variable : {"https_proxy", "ALL_PROXY", "all_proxy"}) {
    ScopedEnv env({{variable, proxy.url()}});
    expect_success(fetch(server.url("/x")), 200);
  }
  std::string log = proxy.log();
  std::size_t tunnels = 0;
  for (auto at = log.find("CONNECT 127.0.0.1"); at != std::string::npos;
       at = log.find("CONNECT 127.0.0.1", at + 1)) {
    ++tunnels;
  }
  EXPECT_EQ(tunnels, 3U) << log;
}

TEST_F(Proxy, VariablesAreReadAtEveryCall) {
  TestServer server(answer_ok(), loopback_certificate());
  expect_success(fetch(server.url("/direct")), 200);
  {
    ScopedEnv env({{"HTTPS_PROXY", dead_proxy()}});
    expect_failure(fetch(server.url("/p")), "sending the request failed", server.url("/p"));
  }
  expect_success(fetch(server.url("/direct-again")), 200);
}

TEST_F(Proxy, NoProxyHostGoesDirectly) {
  TestServer server(answer_ok(), loopback_certificate());
  for (const char* list : {"127.0.0.1", "example.com, 127.0.0.0/8", "*"}) {
    ScopedEnv env({{"HTTPS_PROXY", dead_proxy()}, {"NO_PROXY", list}});
    expect_success(fetch(server.url("/np")), 200);
  }
  ScopedEnv env({{"HTTPS_PROXY", dead_proxy()}, {"no_proxy", "localhost"}});
  expect_failure(fetch(server.url("/np")), "sending the request failed", server.url("/np"));
}

TEST_F(Proxy, CredentialsInTheProxyUrlAreSentToTheProxy) {
  Tinyproxy proxy({{"korvane", "s3cret"}});
  TestServer server(answer_ok(), loopback_certificate());
  std::string with_credentials = "http://korvane:s3cret@127.0.0.1:" + std::to_string(proxy.port());
  {
    ScopedEnv env({{"HTTPS_PROXY", with_credentials}});
    expect_success(fetch(server.url("/auth")), 200);
  }
  ScopedEnv env({{"HTTPS_PROXY", proxy.url()}});
  expect_failure(fetch(server.url("/auth")), "sending the request failed", server.url("/auth"));
  EXPECT_EQ(server.requests().size(), 1U);
}

TEST_F(Proxy, HttpProxyServesPlainHttpUnlessRunAsCgi) {
  Tinyproxy proxy;
  TestServer server(answer_ok());
  {
    ScopedEnv env({{"HTTP_PROXY", proxy.url()}});
    expect_success(fetch(server.url("/plain")), 200);
    EXPECT_NE(proxy.log().find("GET http://127.0.0.1:" + std::to_string(server.port()) + "/plain"),
              std::string::npos)
        << proxy.log();
  }
  {
    ScopedEnv env({{"http_proxy", dead_proxy()}});
    expect_failure(fetch(server.url("/plain")), "sending the request failed", server.url("/plain"));
  }
  ScopedEnv env({{"HTTP_PROXY", dead_proxy()}, {"REQUEST_METHOD", "GET"}});
  expect_success(fetch(server.url("/cgi")), 200);
}

TEST_F(Proxy, HttpsProxyIsNotUsedForHttp) {
  TestServer server(answer_ok());
  ScopedEnv env({{"HTTPS_PROXY", dead_proxy()}});
  expect_success(fetch(server.url("/plain")), 200);
}

}  // namespace
}  // namespace korvane::bridge::testing
