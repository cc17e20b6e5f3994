#include <gtest/gtest.h>

#include <map>

#include "proxy.h"

namespace korvane::bridge {
namespace {

struct ProxyCase {
  const char* name;
  std::map<std::string, std::string> env;
  const char* scheme;
  const char* host;
  std::optional<std::string> proxy;
};

class ProxySelection : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxySelection, FromTheEnvironmentTable) {
  const auto& c = GetParam();
  EnvLookup env = [&c](const char* name) -> std::optional<std::string> {
    auto found = c.env.find(name);
    if (found == c.env.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(select_proxy(c.scheme, c.host, env), c.proxy);
}

const std::string P = "http://proxy:3128";
const std::string Q = "http://other:8080";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxySelection,
    ::testing::Values(
        ProxyCase{"NothingSet", {}, "https", "h", std::nullopt},
        ProxyCase{"HttpsProxyForHttps", {{"HTTPS_PROXY", P}}, "https", "h", P},
        ProxyCase{"HttpsProxyNotForHttp", {{"HTTPS_PROXY", P}}, "http", "h", std::nullopt},
        ProxyCase{"LowerCaseHttps", {{"https_proxy", P}}, "https", "h", P},
        ProxyCase{"UpperCaseFirst", {{"HTTPS_PROXY", P}, {"https_proxy", Q}}, "https", "h", P},
        ProxyCase{"EmptyUpperCaseCountsAsUnset",
                  {{"HTTPS_PROXY", ""}, {"https_proxy", Q}},
                  "https",
                  "h",
                  Q},
        ProxyCase{"HttpProxyForHttp", {{"HTTP_PROXY", P}}, "http", "h", P},
        ProxyCase{"LowerCaseHttp", {{"http_proxy", P}}, "http", "h", P},
        ProxyCase{"HttpProxyNotForHttps", {{"HTTP_PROXY", P}}, "https", "h", std::nullopt},
        ProxyCase{"HttpProxyIgnoredInCgi",
                  {{"HTTP_PROXY", P}, {"REQUEST_METHOD", "GET"}},
                  "http",
                  "h",
                  std::nullopt},
        ProxyCase{"LowerHttpProxyIgnoredInCgi",
                  {{"http_proxy", P}, {"REQUEST_METHOD", ""}},
                  "http",
                  "h",
                  std::nullopt},
        ProxyCase{"CgiLeavesHttpsAlone",
                  {{"HTTPS_PROXY", P}, {"REQUEST_METHOD", "GET"}},
                  "https",
                  "h",
                  P},
        ProxyCase{"CgiFallsBackToAllProxy",
                  {{"HTTP_PROXY", P}, {"ALL_PROXY", Q}, {"REQUEST_METHOD", "GET"}},
                  "http",
                  "h",
                  Q},
        ProxyCase{"AllProxyForBoth", {{"ALL_PROXY", P}}, "http", "h", P},
        ProxyCase{"AllProxyForHttps", {{"all_proxy", P}}, "https", "h", P},
        ProxyCase{"SpecificBeatsAll", {{"ALL_PROXY", Q}, {"HTTPS_PROXY", P}}, "https", "h", P},
        ProxyCase{
            "NoProxyExact", {{"HTTPS_PROXY", P}, {"NO_PROXY", "h"}}, "https", "h", std::nullopt},
        ProxyCase{"NoProxyLowerCase",
                  {{"HTTPS_PROXY", P}, {"no_proxy", "h"}},
                  "https",
                  "h",
                  std::nullopt},
        ProxyCase{"NoProxyUpperFirst",
                  {{"HTTPS_PROXY", P}, {"NO_PROXY", "x"}, {"no_proxy", "h"}},
                  "https",
                  "h",
                  P},
        ProxyCase{"NoProxyOtherHost",
                  {{"HTTPS_PROXY", P}, {"NO_PROXY", "other.example"}},
                  "https",
                  "h",
                  P},
        ProxyCase{"NoProxyAllProxyToo",
                  {{"ALL_PROXY", P}, {"NO_PROXY", "h"}},
                  "http",
                  "h",
                  std::nullopt}));

struct NoProxyCase {
  const char* list;
  const char* host;
  bool matches;
};

class NoProxyMatching : public ::testing::TestWithParam<NoProxyCase> {};

TEST_P(NoProxyMatching, Conventions) {
  EXPECT_EQ(no_proxy_matches(GetParam().list, GetParam().host), GetParam().matches)
      << GetParam().list << " / " << GetParam().host;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoProxyMatching,
    ::testing::Values(
        NoProxyCase{"*", "anything.example", true}, NoProxyCase{"example.com", "example.com", true},
        NoProxyCase{"example.com", "api.example.com", true},
        NoProxyCase{"example.com", "badexample.com", false},
        NoProxyCase{".example.com", "api.example.com", true},
        NoProxyCase{".example.com", "example.com", true},
        NoProxyCase{"*.example.com", "a.b.example.com", true},
        NoProxyCase{"Example.COM", "example.com", true},
        NoProxyCase{"a.example, b.example", "b.example", true},
        NoProxyCase{" , ,a.example", "b.example", false}, NoProxyCase{"", "h", false},
        NoProxyCase{"example.com:8443", "example.com", true},
        NoProxyCase{"127.0.0.1", "127.0.0.1", true}, NoProxyCase{"127.0.0.1", "127.0.0.10", false},
        NoProxyCase{"127.0.0.0/8", "127.1.2.3", true},
        NoProxyCase{"10.0.0.0/8", "127.0.0.1", false},
        NoProxyCase{"192.168.1.0/24", "192.168.2.1", false}, NoProxyCase{"::1", "[::1]", true},
        NoProxyCase{"[::1]", "[::1]", true}, NoProxyCase{"[::1]:8443", "[0:0::1]", true},
        NoProxyCase{"fd00::/8", "[fd12::5]", true}, NoProxyCase{"fd00::/8", "[fe80::1]", false},
        NoProxyCase{"127.0.0.1", "localhost", false},
        NoProxyCase{"10.0.0.0/x", "10.0.0.1", false}));

}  // namespace
}  // namespace korvane::bridge
