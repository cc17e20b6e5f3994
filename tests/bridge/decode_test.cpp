/*
 * Checks decode_request, which turns the argument text of a call into either a NativeHttpRequest
 * or a rejection text, held in one variant. Two parameterised tests share the work: one compares
 * each field of a decoded request with a table row, the other looks for fragments in the rejection
 * text. A new case is therefore a new row, not a new test body. Together the tables fix the
 * contract at its edges: what null means for each member, which spellings count, and where the
 * timeout range ends.
 */
#include "decode.h"

#include <gtest/gtest.h>

namespace korvane::bridge {
namespace {

struct Accepted {
  const char* args;
  const char* url;
  const char* method;
  // A list of pairs rather than a map, so the comparison also covers the order of the headers and
  // keeps names that differ only in case, such as "A" and "a", apart.
  std::vector<std::pair<std::string, std::string>> headers;
  // Tells no body (nullopt) from a body of zero length (an empty string).
  std::optional<std::string> body;
  // Rows that leave this out expect the default, so they also check that an absent or null
  // timeoutMs falls back to it.
  std::chrono::milliseconds timeout = NativeHttpRequest::kDefaultTimeout;
};

class DecodeAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(DecodeAccepts, Record) {
  const Accepted& c = GetParam();
  auto decoded = decode_request(c.args);
  // The streamed text is evaluated only when the assertion fails, so std::get does not throw for a
  // decoded request. A failure also leaves the test here, before the std::get below could throw.
  ASSERT_TRUE(std::holds_alternative<NativeHttpRequest>(decoded)) << std::get<std::string>(decoded);
  const auto& request = std::get<NativeHttpRequest>(decoded);
  EXPECT_EQ(request.url, c.url);
  EXPECT_EQ(request.method, c.method);
  EXPECT_EQ(request.headers, c.headers);
  EXPECT_EQ(request.body, c.body);
  EXPECT_EQ(request.timeout, c.timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeAccepts,
    ::testing::Values(
        Accepted{R"({"request":{"url":"https://a.b/","method":"GET","headers":{}}})",
                 "https://a.b/",
                 "GET",
                 {},
                 std::nullopt},
        // null body means no body; the empty text is a body of zero length
        Accepted{R"({"request":{"url":"u","method":"m","headers":{},"body":null}})",
                 "u",
                 "m",
                 {},
                 std::nullopt},
        Accepted{R"({"request":{"url":"u","method":"m","headers":{},"body":""}})",
                 "u",
                 "m",
                 {},
                 std::string()},
        Accepted{
            R"({"request":{"url":"u","method":"patch","headers":{"A":"1","a":"2"},"body":"x\u0000y"}})",
            "u",
            "patch",
            {{"A", "1"}, {"a", "2"}},
            std::string("x\0y", 3)},
        // other members, of any name and type, are ignored (here and beside `request`)
        Accepted{
            R"({"request":{"url":"u","method":"m","headers":{},"extra":[1,{}],"Body":5},"other":1})",
            "u",
            "m",
            {},
            std::nullopt},
        // the four-element array form, in the order url, method, headers, body
        Accepted{R"({"request":["u","POST",{"k":"v"},"b"]})", "u", "POST", {{"k", "v"}}, "b"},
        Accepted{R"({"request":["u","POST",{},null]})", "u", "POST", {}, std::nullopt},
        Accepted{R"({"request":{"url":"","method":"","headers":{"é":"ü"}}})",
                 "",
                 "",
                 {{"é", "ü"}},
                 std::nullopt},
        // the call's deadline: absent or null is 300 s
        Accepted{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":30000}})", "u",
                 "m", {}, std::nullopt, std::chrono::milliseconds(30000)},
        Accepted{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":1}})", "u", "m",
                 {}, std::nullopt, std::chrono::milliseconds(1)},
        Accepted{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":86400000}})", "u",
                 "m", {}, std::nullopt, std::chrono::hours(24)},
        Accepted{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":120000.0}})",
                 "u", "m", {}, std::nullopt, std::chrono::milliseconds(120000)},
        Accepted{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":null}})", "u",
                 "m", {}, std::nullopt}));

struct Rejected {
  const char* args;
  // A fragment is enough, so a row can check just the part that matters to it, such as "found
  // null", and leave the rest of the wording free.
  const char* problem;  // part of the rejection text
};

class DecodeRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(DecodeRejects, WithTextNamingKeyCommandAndProblem) {
  const Rejected& c = GetParam();
  auto decoded = decode_request(c.args);
  // Stops the test when the input was accepted after all; std::get below would throw then.
  ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
  const auto& text = std::get<std::string>(decoded);
  // The key and the command name are required in each rejection, whatever the problem, including
  // text that is not JSON at all.
  EXPECT_NE(text.find("`request`"), std::string::npos) << text;
  EXPECT_NE(text.find("native_http_fetch"), std::string::npos) << text;
  EXPECT_NE(text.find(c.problem), std::string::npos) << text;
  // The rejection has to stay on one line.
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

// The rows go from the outside in: text that is not JSON, a wrong outer type, a missing or
// misspelt key, wrong member types, the array form, then the timeout. Null is refused for url,
// headers and header values, though body and timeoutMs accept it. The array form takes exactly 4
// elements, so leaving out the body is an error there (3 found) while the object form allows it;
// its errors still name the fields. A timeoutMs of 0, -5, 1.5 or 1e300 is refused rather than
// clamped or rounded, and "30000" is not converted from a string.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRejects,
    ::testing::Values(
        Rejected{"", "not valid JSON"}, Rejected{"{\"request\":", "not valid JSON"},
        Rejected{"[1]", "must be a JSON object"}, Rejected{R"({})", "missing key `request`"},
        Rejected{R"({"Request":{"url":"u","method":"m","headers":{}}})", "missing key `request`"},
        Rejected{R"({"request":"https://a.b/"})", "found string"},
        Rejected{R"({"request":null})", "found null"},
        Rejected{R"({"request":{"method":"m","headers":{}}})", "missing field `url`"},
        Rejected{R"({"request":{"url":"u","headers":{}}})", "missing field `method`"},
        Rejected{R"({"request":{"url":"u","method":"m"}})", "missing field `headers`"},
        Rejected{R"({"request":{"URL":"u","method":"m","headers":{}}})", "missing field `url`"},
        Rejected{R"({"request":{"url":5,"method":"m","headers":{}}})",
                 "field `url` must be a string, found number"},
        Rejected{R"({"request":{"url":null,"method":"m","headers":{}}})",
                 "field `url` must be a string, found null"},
        Rejected{R"({"request":{"url":"u","method":true,"headers":{}}})",
                 "field `method` must be a string, found boolean"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":[]}})",
                 "field `headers` must be an object, found array"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":null}})",
                 "field `headers` must be an object, found null"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{"a":1}}})",
                 "header `a` must have a string value, found number"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{"a":null}}})",
                 "header `a` must have a string value, found null"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{"a":["x"]}}})", "found array"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"body":1}})",
                 "field `body` must be a string or null, found number"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"body":{}}})", "found object"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"body":false}})",
                 "found boolean"},
        Rejected{R"({"request":["u","GET",{}]})", "exactly 4 elements, found 3"},
        Rejected{R"({"request":["u","GET",{},null,null]})", "exactly 4 elements, found 5"},
        Rejected{R"({"request":[]})", "exactly 4 elements, found 0"},
        Rejected{R"({"request":["u","GET",{},1]})", "field `body` must be a string or null"},
        Rejected{R"({"request":["u",null,{},null]})", "field `method` must be a string"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":"30000"}})",
                 "field `timeoutMs` must be a number, found string"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":0}})",
                 "`timeoutMs` must be a whole number of milliseconds from 1 to 86400000"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":-5}})",
                 "`timeoutMs` must be a whole number"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":1.5}})",
                 "`timeoutMs` must be a whole number"},
        Rejected{R"({"request":{"url":"u","method":"m","headers":{},"timeoutMs":1e300}})",
                 "`timeoutMs` must be a whole number"}));

}  // namespace
}  // namespace korvane::bridge
