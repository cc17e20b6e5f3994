#include "header_rules.h"

#include <gtest/gtest.h>

namespace korvane::bridge {
namespace {

TEST(HeaderName, IsANonEmptyToken) {
  for (const char* name : {"a", "X-Weaviate-Api-Key", "content-type", "!#$%&'*+-.^_`|~", "0"}) {
    EXPECT_TRUE(is_header_name(name)) << name;
  }
  for (const char* name : {"", "has space", "colon:", "tab\t", "quote\"", "paren(", "slash/", "at@",
                           "comma,", "semi;", "eq=", "brace{", "back\\", "é", "bracket["}) {
    EXPECT_FALSE(is_header_name(name)) << name;
  }
  EXPECT_FALSE(is_header_name(std::string("a\0b", 3)));
}

TEST(HeaderValue, RejectsControlBytesButTabAndHighBytes) {
  for (const char* value : {"", " padded ", "a\tb", "caf\xC3\xA9", "\x80\xFF", "~!@#$%^&*()"}) {
    EXPECT_TRUE(is_header_value(value)) << value;
  }
  for (int byte = 0; byte < 0x20; ++byte) {
    std::string value = "a" + std::string(1, static_cast<char>(byte)) + "b";
    EXPECT_EQ(is_header_value(value), byte == '\t') << byte;
  }
  EXPECT_FALSE(is_header_value("a\x7F"));
}

TEST(HeaderList, FirstInvalidMemberIsFound) {
  using List = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(first_invalid_header(List{}), std::nullopt);
  EXPECT_EQ(first_invalid_header(List{{"a", "1"}, {"A", "2"}}), std::nullopt);
  EXPECT_EQ(first_invalid_header(List{{"a", "1"}, {"b c", "2"}, {"d", "\n"}}), 1U);
  EXPECT_EQ(first_invalid_header(List{{"a", "1\r\nInjected: yes"}, {"b c", "2"}}), 0U);
}

TEST(HeaderList, NamesThatFrameOrRouteTheRequestAreForbiddenInAnyCase) {
  for (const char* name :
       {"host", "Host", "CONTENT-LENGTH", "Transfer-Encoding", "connection", "Keep-Alive", "TE",
        "trailer", "Upgrade", "expect", "Proxy-Authorization", "proxy-x", "PROXY-CONNECTION"}) {
    EXPECT_TRUE(is_forbidden_request_header(name)) << name;
    using List = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(first_invalid_header(List{{"x-a", "1"}, {name, "0"}}), 1U) << name;
  }
  for (const char* name : {"content-type", "accept", "authorization", "x-host", "hosts", "tea",
                           "x-proxy-id", "proxy", "content-length-x", "x-expect"}) {
    EXPECT_FALSE(is_forbidden_request_header(name)) << name;
  }
}

struct MapCase {
  const char* name;
  std::vector<std::string> lines;
  std::map<std::string, std::string> expected;
};

class ResponseHeaders : public ::testing::TestWithParam<MapCase> {};

TEST_P(ResponseHeaders, MapRule) {
  ResponseHeaderMap map;
  for (const auto& line : GetParam().lines) map.add_line(line);
  EXPECT_EQ(map.values(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseHeaders,
    ::testing::Values(
        MapCase{"LowerCasedAndTrimmed",
                {"Content-Type:  text/plain \r\n", "X-A:b\r\n"},
                {{"content-type", "text/plain"}, {"x-a", "b"}}},
        MapCase{"LastLineWins",
                {"Set-Cookie: a=1\r\n", "set-cookie: b=2\r\n"},
                {{"set-cookie", "b=2"}}},
        MapCase{"ByteOutsideAsciiSkipsTheLine",
                {"X-Name: Ren\xE9\r\n", "X-Other: ok\r\n"},
                {{"x-other", "ok"}}},
        MapCase{"SkippedLineKeepsEarlierValue",
                {"X-A: first\r\n", "X-A: caf\xC3\xA9\r\n"},
                {{"x-a", "first"}}},
        MapCase{"TabInsideIsKept", {"X-T: a\tb\r\n"}, {{"x-t", "a\tb"}}},
        MapCase{"ControlByteSkips",
                {"X-C: a\x01"
                 "b\r\n",
                 "X-D: a\x7F\r\n"},
                {}},
        MapCase{"EmptyValue", {"X-Empty:\r\n"}, {{"x-empty", ""}}},
        MapCase{"NoColonOrBadName",
                {"garbage\r\n", " folded: continuation\r\n", "Bad Name: x\r\n"},
                {}},
        MapCase{"ColonInValue", {"Location: http://a:1/b\r\n"}, {{"location", "http://a:1/b"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::bridge
