#include "redirect_policy.h"

#include <gtest/gtest.h>

#include <variant>

namespace korvane::bridge {
namespace {

RequestUrl url(const char* text) { return std::get<RequestUrl>(parse_request_url(text)); }

struct AddressCase {
  const char* address;
  AddressClass expected;
};

class Address : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Address, IsClassifiedByItsRange) {
  EXPECT_EQ(classify_address(GetParam().address), GetParam().expected);
  EXPECT_EQ(classify_host(GetParam().address), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Address,
                         ::testing::Values(AddressCase{"127.0.0.1", AddressClass::Loopback},
                                           AddressCase{"127.255.1.2", AddressClass::Loopback},
                                           AddressCase{"::1", AddressClass::Loopback},
                                           AddressCase{"[::1]", AddressClass::Loopback},
                                           AddressCase{"::ffff:127.0.0.1", AddressClass::Loopback},
                                           AddressCase{"[::ffff:7f00:2]", AddressClass::Loopback},
                                           AddressCase{"10.0.0.1", AddressClass::Private},
                                           AddressCase{"10.255.255.255", AddressClass::Private},
                                           AddressCase{"172.16.0.1", AddressClass::Private},
                                           AddressCase{"172.31.255.254", AddressClass::Private},
                                           AddressCase{"192.168.1.1", AddressClass::Private},
                                           AddressCase{"169.254.169.254", AddressClass::Private},
                                           AddressCase{"0.0.0.0", AddressClass::Private},
                                           AddressCase{"::", AddressClass::Private},
                                           AddressCase{"fc00::1", AddressClass::Private},
                                           AddressCase{"fdab:1234::9", AddressClass::Private},
                                           AddressCase{"fe80::1", AddressClass::Private},
                                           AddressCase{"::ffff:10.1.2.3", AddressClass::Private},
                                           AddressCase{"::ffff:192.168.0.7", AddressClass::Private},
                                           AddressCase{"100.64.0.1", AddressClass::Private},
                                           AddressCase{"100.127.255.254", AddressClass::Private},
                                           AddressCase{"198.18.0.1", AddressClass::Private},
                                           AddressCase{"198.19.255.254", AddressClass::Private},
                                           AddressCase{"::ffff:100.100.1.1", AddressClass::Private},
                                           AddressCase{"100.63.255.255", AddressClass::Public},
                                           AddressCase{"100.128.0.1", AddressClass::Public},
                                           AddressCase{"198.17.255.255", AddressClass::Public},
                                           AddressCase{"198.20.0.1", AddressClass::Public},
                                           AddressCase{"172.15.255.255", AddressClass::Public},
                                           AddressCase{"172.32.0.1", AddressClass::Public},
                                           AddressCase{"192.169.0.1", AddressClass::Public},
                                           AddressCase{"169.253.0.1", AddressClass::Public},
                                           AddressCase{"11.0.0.1", AddressClass::Public},
                                           AddressCase{"203.0.113.10", AddressClass::Public},
                                           AddressCase{"128.0.0.1", AddressClass::Public},
                                           AddressCase{"2001:db8::1", AddressClass::Public},
                                           AddressCase{"fbff::1", AddressClass::Public},
                                           AddressCase{"::2", AddressClass::Public},
                                           AddressCase{"::ffff:8.8.8.8", AddressClass::Public}));

TEST(Host, NamesArePublicButLocalhost) {
  EXPECT_EQ(classify_host("localhost"), AddressClass::Loopback);
  EXPECT_EQ(classify_host("LocalHost"), AddressClass::Loopback);
  EXPECT_EQ(classify_host("cluster.example"), AddressClass::Public);
  EXPECT_EQ(classify_host("10.0.0.1.example"), AddressClass::Public);
  EXPECT_EQ(classify_address("localhost"), AddressClass::Public) << "only addresses count";
}

TEST(Origin, IsSchemeHostAndPort) {
  EXPECT_TRUE(same_origin(url("https://a.example/x"), url("https://A.example:443/y?z")));
  EXPECT_TRUE(same_origin(url("http://u:p@a.example:80/"), url("http://a.example/")));
  EXPECT_FALSE(same_origin(url("https://a.example/"), url("http://a.example/")));
  EXPECT_FALSE(same_origin(url("https://a.example/"), url("https://b.example/")));
  EXPECT_FALSE(same_origin(url("https://a.example/"), url("https://a.example:8443/")));
  EXPECT_FALSE(same_origin(url("http://127.0.0.1:1/"), url("http://127.0.0.1:2/")));
}

struct AddressHop {
  bool same_origin;
  AddressClass previous;
  AddressClass next;
  bool allowed;
};

class AddressRule : public ::testing::TestWithParam<AddressHop> {};

TEST_P(AddressRule, KeepsOutsidersOffLocalNetworks) {
  const AddressHop& c = GetParam();
  EXPECT_EQ(address_allowed(c.same_origin, c.previous, c.next), c.allowed);
}

constexpr auto kLoopback = AddressClass::Loopback;
constexpr auto kPrivate = AddressClass::Private;
constexpr auto kPublic = AddressClass::Public;

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressRule,
    ::testing::Values(
        // another origin: only from loopback to anywhere, from anywhere to public
        AddressHop{false, kPublic, kLoopback, false}, AddressHop{false, kPublic, kPrivate, false},
        AddressHop{false, kPrivate, kLoopback, false}, AddressHop{false, kPrivate, kPrivate, false},
        AddressHop{false, kPublic, kPublic, true}, AddressHop{false, kPrivate, kPublic, true},
        AddressHop{false, kLoopback, kLoopback, true}, AddressHop{false, kLoopback, kPrivate, true},
        // the same origin: only a public address turning local is refused (DNS rebinding)
        AddressHop{true, kPublic, kLoopback, false}, AddressHop{true, kPublic, kPrivate, false},
        AddressHop{true, kPublic, kPublic, true}, AddressHop{true, kPrivate, kPrivate, true},
        AddressHop{true, kPrivate, kLoopback, true}, AddressHop{true, kLoopback, kLoopback, true},
        AddressHop{true, kLoopback, kPrivate, true}));

TEST(CredentialHeader, AuthorizationCookieKeysTokensAndSecrets) {
  for (const char* name :
       {"authorization", "Authorization", "x-weaviate-api-key", "X-Weaviate-Api-Key", "cookie",
        "COOKIE", "x-other-api-key", "X-OpenAI-Api-Key", "api-key", "x-auth-token",
        "X-Session-Token", "x-client-secret", "x-signing-key", "X-Aws-Secret-Access-Key"}) {
    EXPECT_TRUE(is_credential_header(name)) << name;
  }
  for (const char* name : {"content-type", "accept", "x-api-keys", "x-api-key-id", "set-cookie",
                           "x-weaviate-cluster-url", "apikey", "x-token-type", "x-tokens",
                           "x-secretary", "x-keyboard", "monkey"}) {
    EXPECT_FALSE(is_credential_header(name)) << name;
  }
}

using Headers = std::vector<std::pair<std::string, std::string>>;

const Headers kSent = {{"content-type", "application/json"},
                       {"x-weaviate-api-key", "key"},
                       {"Authorization", "Bearer t"},
                       {"cookie", "c=1"},
                       {"X-Other-Api-Key", "k2"},
                       {"x-plain", "1"}};
const Headers kWithoutBodyHeaders(kSent.begin() + 1, kSent.end());
const Headers kWithoutCredentials = {{"content-type", "application/json"}, {"x-plain", "1"}};
const Headers kPlainOnly = {{"x-plain", "1"}};

struct HopCase {
  const char* name;
  int status;
  Method method;
  bool body;
  const char* from;
  const char* to;
  std::optional<Hop> expected;  // nullopt: refused
};

class NextHop : public ::testing::TestWithParam<HopCase> {};

TEST_P(NextHop, MethodBodyAndHeaders) {
  const HopCase& c = GetParam();
  Hop current{c.method, c.body, kSent, true};
  auto next = next_hop(current, c.status, url(c.from), url(c.to));
  ASSERT_EQ(next.has_value(), c.expected.has_value());
  if (!next) return;
  EXPECT_EQ(next->method, c.expected->method);
  EXPECT_EQ(next->send_body, c.expected->send_body);
  EXPECT_EQ(next->headers, c.expected->headers);
  EXPECT_EQ(next->send_user_credentials, c.expected->send_user_credentials);
}

constexpr const char* kA = "https://a.example/x";
constexpr const char* kASecondPath = "https://a.example/y";
constexpr const char* kB = "https://b.example/y";
constexpr const char* kAPlain = "http://a.example/y";
constexpr const char* kPlainA = "http://p.example/x";
constexpr const char* kPlainB = "http://q.example/y";

INSTANTIATE_TEST_SUITE_P(
    Cases, NextHop,
    ::testing::Values(
        // the same origin keeps everything but what the status changes
        HopCase{"SameOriginGet", 302, Method::Get, false, kA, kASecondPath,
                Hop{Method::Get, false, kSent, true}},
        HopCase{"SameOriginPut307", 307, Method::Put, true, kA, kASecondPath,
                Hop{Method::Put, true, kSent, true}},
        HopCase{"SameOriginPut301", 301, Method::Put, true, kA, kASecondPath,
                Hop{Method::Put, true, kSent, true}},
        HopCase{"SameOriginPost302", 302, Method::Post, true, kA, kASecondPath,
                Hop{Method::Get, false, kWithoutBodyHeaders, true}},
        HopCase{"SameOriginDelete303", 303, Method::Delete, true, kA, kASecondPath,
                Hop{Method::Get, false, kWithoutBodyHeaders, true}},
        HopCase{"SameOriginHead303", 303, Method::Head, false, kA, kASecondPath,
                Hop{Method::Head, false, kSent, true}},
        HopCase{"SameOriginPost308", 308, Method::Post, true, kA, kASecondPath,
                Hop{Method::Post, true, kSent, true}},
        // another origin: GET and HEAD without credentials
        HopCase{"OtherOriginGet", 302, Method::Get, false, kA, kB,
                Hop{Method::Get, false, kWithoutCredentials, false}},
        HopCase{"OtherOriginHead307", 307, Method::Head, false, kA, kB,
                Hop{Method::Head, false, kWithoutCredentials, false}},
        HopCase{"OtherOriginPost301", 301, Method::Post, true, kA, kB,
                Hop{Method::Get, false, kPlainOnly, false}},
        HopCase{"OtherOriginPost302", 302, Method::Post, true, kA, kB,
                Hop{Method::Get, false, kPlainOnly, false}},
        HopCase{"OtherOriginPut303", 303, Method::Put, true, kA, kB,
                Hop{Method::Get, false, kPlainOnly, false}},
        HopCase{"PlainToPlainGet", 302, Method::Get, false, kPlainA, kPlainB,
                Hop{Method::Get, false, kWithoutCredentials, false}},
        HopCase{"PlainToSecureGet", 302, Method::Get, false, kPlainA, kB,
                Hop{Method::Get, false, kWithoutCredentials, false}},
        // refused
        HopCase{"SecureToPlainGet", 302, Method::Get, false, kA, kAPlain, std::nullopt},
        HopCase{"SecureToPlainPost303", 303, Method::Post, true, kA, kPlainB, std::nullopt},
        HopCase{"OtherOriginPut307", 307, Method::Put, true, kA, kB, std::nullopt},
        HopCase{"OtherOriginDelete307", 307, Method::Delete, true, kA, kB, std::nullopt},
        HopCase{"OtherOriginBodylessDelete308", 308, Method::Delete, false, kA, kB, std::nullopt},
        HopCase{"OtherOriginPost308", 308, Method::Post, true, kA, kB, std::nullopt},
        HopCase{"OtherOriginPatch301", 301, Method::Patch, true, kA, kB, std::nullopt},
        HopCase{"OtherOriginGetWithBody307", 307, Method::Get, true, kA, kB, std::nullopt},
        HopCase{"PlainOtherOriginPut307", 307, Method::Put, true, kPlainA, kPlainB, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::bridge
