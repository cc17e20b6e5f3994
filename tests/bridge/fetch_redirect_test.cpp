// Redirects between origins on loopback: which are followed, and what the next server receives.
#include <gtest/gtest.h>

#include <memory>

#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_certificates.h"
#include "support/test_server.h"

namespace korvane::bridge::testing {
namespace {

constexpr const char* kCredentialHeaders[] = {"x-weaviate-api-key", "authorization", "cookie",
                                              "x-other-api-key"};

Json sent_headers(bool with_body) {
  Json headers = {{"X-Weaviate-Api-Key", "secret-key"},
                  {"Authorization", "Bearer token"},
                  {"Cookie", "session=1"},
                  {"X-Other-Api-Key", "other-key"},
                  {"X-Plain", "kept"}};
  if (with_body) headers["Content-Type"] = "application/json";
  return headers;
}

// Answers "/go" with the redirect, anything else with the method and body it received.
TestServer::Handler redirecting(int status, std::string location) {
  return [status, location](const RecordedRequest& request) {
    if (request.target == "/go") return respond(status, "", {{"Location", location}}, "Moved");
    return respond(200, request.method + " " + request.body, {}, "OK");
  };
}

std::optional<TlsOptions> tls_if(bool https) {
  return https ? std::optional<TlsOptions>(loopback_certificate()) : std::nullopt;
}

struct Arrival {
  std::string method;
  std::string body;
};

struct OriginCase {
  const char* name;
  bool from_https;
  bool to_https;
  bool same_origin;
  int status;
  const char* method;
  std::optional<std::string> body;
  std::optional<Arrival> arrives;  // nullopt: the redirect is refused
};

class CrossOrigin : public ::testing::TestWithParam<OriginCase> {
 protected:
  void SetUp() override {
    if (test_ca_dir().empty()) GTEST_SKIP() << "the build's test root came without a key";
  }
};

TEST_P(CrossOrigin, FollowedOnlyWhenSafeAndWithoutCredentials) {
  const OriginCase& c = GetParam();
  TestServer second(redirecting(200, ""), tls_if(c.to_https));
  std::string location = c.same_origin ? "/landing" : second.url("/landing");
  TestServer first(redirecting(c.status, location), tls_if(c.from_https));
  const TestServer& landing = c.same_origin ? first : second;

  Answer answer = fetch(first.url("/go"), c.method, sent_headers(c.body.has_value()), c.body);
  if (!c.arrives) {
    expect_failure(answer, "following a redirect failed", first.url("/go"));
    EXPECT_EQ(first.requests().size(), 1U);
    EXPECT_EQ(second.connections(), 0) << "nothing reaches the other server";
    return;
  }
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], c.arrives->method + " " + c.arrives->body);
  ASSERT_FALSE(landing.requests().empty());
  const RecordedRequest seen = landing.requests().back();
  EXPECT_EQ(seen.target, "/landing");
  EXPECT_EQ(seen.method, c.arrives->method);
  EXPECT_EQ(seen.body, c.arrives->body);
  EXPECT_EQ(seen.has_content_length, !c.arrives->body.empty());
  EXPECT_EQ(seen.value("content-type").has_value(), !c.arrives->body.empty());
  EXPECT_EQ(seen.value("x-plain"), "kept");
  for (const char* name : kCredentialHeaders) {
    EXPECT_EQ(seen.value(name).has_value(), c.same_origin) << name;
  }
  if (c.same_origin) {
    EXPECT_EQ(seen.value("x-weaviate-api-key"), "secret-key");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrossOrigin,
    ::testing::Values(
        OriginCase{"SameOriginGet", true, true, true, 302, "GET", std::nullopt, Arrival{"GET", ""}},
        OriginCase{"SameOriginPut307", true, true, true, 307, "PUT", "{\"a\":1}",
                   Arrival{"PUT", "{\"a\":1}"}},
        OriginCase{"SameOriginPlainPost308", false, false, true, 308, "POST", "{}",
                   Arrival{"POST", "{}"}},
        OriginCase{"SecureToOtherSecureGet", true, true, false, 302, "GET", std::nullopt,
                   Arrival{"GET", ""}},
        OriginCase{"PlainToOtherPlainGet", false, false, false, 301, "GET", std::nullopt,
                   Arrival{"GET", ""}},
        OriginCase{"Post301ToOtherOriginBecomesGet", true, true, false, 301, "POST", "{\"b\":2}",
                   Arrival{"GET", ""}},
        OriginCase{"Post302ToOtherOriginBecomesGet", true, true, false, 302, "POST", "{\"b\":2}",
                   Arrival{"GET", ""}},
        OriginCase{"SecureToPlainGet", true, false, false, 302, "GET", std::nullopt, std::nullopt},
        OriginCase{"SecureToPlainSeeOther", true, false, false, 303, "POST", "{}", std::nullopt},
        OriginCase{"Put307ToOtherOrigin", true, true, false, 307, "PUT", "{\"c\":3}", std::nullopt},
        OriginCase{"Delete307ToOtherOrigin", true, true, false, 307, "DELETE", "{\"d\":4}",
                   std::nullopt},
        OriginCase{"Delete307ToOtherPlainOrigin", false, false, false, 307, "DELETE", "x",
                   std::nullopt},
        OriginCase{"Patch308ToOtherOrigin", true, true, false, 308, "PATCH", "{}", std::nullopt},
        OriginCase{"Put301ToOtherOrigin", true, true, false, 301, "PUT", "{}", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrossOriginCredentials, BasicCredentialsFromTheUrlStayWithTheirOrigin) {
  if (test_ca_dir().empty()) GTEST_SKIP() << "the build's test root came without a key";
  TestServer second(redirecting(200, ""), loopback_certificate());
  std::string away = second.url("/landing");
  // "/start" moves within the origin, "/go" away from it.
  TestServer first(
      [away](const RecordedRequest& request) {
        std::string location = request.target == "/start" ? "/go" : away;
        return respond(302, "", {{"Location", location}}, "Found");
      },
      loopback_certificate());
  std::string url = "https://user:pass@127.0.0.1:" + std::to_string(first.port()) + "/start";
  expect_success(fetch(url), 200);
  ASSERT_EQ(first.requests().size(), 2U);
  for (const RecordedRequest& seen : first.requests()) {
    EXPECT_EQ(seen.value("authorization"), "Basic dXNlcjpwYXNz") << seen.target;
  }
  ASSERT_EQ(second.requests().size(), 1U);
  EXPECT_FALSE(second.requests()[0].value("authorization").has_value());
}

TEST(CrossOriginCredentials, StayDroppedWhenTheChainComesBack) {
  // first -> second -> first again: the credentials do not return with the origin.
  TestServer first(redirecting(200, ""));
  TestServer second(redirecting(302, first.url("/landing")));
  TestServer start([&second](const RecordedRequest&) {
    return respond(302, "", {{"Location", second.url("/go")}}, "Found");
  });
  expect_success(fetch(start.url("/"), "GET", sent_headers(false)), 200);
  ASSERT_EQ(first.requests().size(), 1U);
  for (const char* name : kCredentialHeaders) {
    EXPECT_FALSE(first.requests()[0].value(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace korvane::bridge::testing
