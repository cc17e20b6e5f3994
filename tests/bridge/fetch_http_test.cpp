// The bridge against a real HTTP server on loopback: what goes on the wire, and what comes back.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "execute.h"
#include "korvane/bridge/native_http_fetch.h"
#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_server.h"

namespace korvane::bridge::testing {
namespace {

TestServer::Handler answer_ok() {
  return [](const RecordedRequest&) { return respond(200, "fine", {}, "OK"); };
}

// --- the request on the wire -----------------------------------------------------------------

struct MethodCase {
  const char* given;
  const char* sent;
};

class MethodOnTheWire : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MethodOnTheWire, IsTheMappedMethod) {
  TestServer server(answer_ok());
  Answer answer = fetch(server.url("/m"), GetParam().given);
  expect_success(answer, 200);
  ASSERT_EQ(server.requests().size(), 1U);
  EXPECT_EQ(server.requests()[0].method, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, MethodOnTheWire,
                         ::testing::Values(MethodCase{"get", "GET"}, MethodCase{"patch", "PATCH"},
                                           MethodCase{"Patch", "PATCH"}, MethodCase{"post", "POST"},
                                           MethodCase{"put", "PUT"}, MethodCase{"delete", "DELETE"},
                                           MethodCase{" post", "GET"}, MethodCase{"options", "GET"},
                                           MethodCase{"", "GET"}, MethodCase{"po\u017Ft", "POST"}));

struct BodyCase {
  const char* name;
  const char* method;
  std::optional<std::string> body;  // nullopt: member left out
  bool null_body;                   // send "body": null instead
};

class BodyOnTheWire : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyOnTheWire, BytesAndLengthWithoutAddedHeaders) {
  const BodyCase& c = GetParam();
  TestServer server(answer_ok());
  Json args = request_args(server.url("/b"), c.method, Json::object(), c.body);
  if (c.null_body) args["request"]["body"] = nullptr;
  expect_success(fetch_args(args), 200);
  ASSERT_EQ(server.requests().size(), 1U);
  const RecordedRequest seen = server.requests().at(0);
  EXPECT_EQ(seen.method, std::string(c.method));
  if (c.body) {
    EXPECT_EQ(seen.body, *c.body);
    EXPECT_EQ(seen.values("content-length"),
              std::vector<std::string>{std::to_string(c.body->size())});
  } else {
    EXPECT_EQ(seen.body, "");
    EXPECT_FALSE(seen.has_content_length);
  }
  EXPECT_TRUE(seen.values("content-type").empty()) << "no content type is added";
  EXPECT_TRUE(seen.values("expect").empty());
  EXPECT_TRUE(seen.values("transfer-encoding").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyOnTheWire,
    ::testing::Values(BodyCase{"AbsentPost", "POST", std::nullopt, false},
                      BodyCase{"NullPost", "POST", std::nullopt, true},
                      BodyCase{"EmptyPost", "POST", std::string(), false},
                      BodyCase{"TextPost", "POST", std::string("{\"a\":\"caf\xC3\xA9\"}"), false},
                      BodyCase{"TextPut", "PUT", std::string("put body"), false},
                      BodyCase{"TextPatch", "PATCH", std::string("{\"properties\":{}}"), false},
                      BodyCase{"TextDelete", "DELETE", std::string("x"), false},
                      BodyCase{"TextGet", "GET", std::string("get body"), false},
                      BodyCase{"EmptyDelete", "DELETE", std::string(), false},
                      BodyCase{"AbsentDelete", "DELETE", std::nullopt, false},
                      // large enough that a client would otherwise ask for "100-continue"
                      BodyCase{"TwoMegabytes", "POST", std::string(2 << 20, 'z'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeadersOnTheWire, NamesLowerCasedValuesExactAndNoClientExtras) {
  TestServer server(answer_ok());
  Json headers = {{"Content-Type", "application/json"},
                  {"X-Weaviate-Api-Key", "secret"},
                  {"X-Letters", "caf\xC3\xA9"},
                  {"X-Padded", "  a b\t"},
                  {"X-Empty", ""}};
  expect_success(fetch(server.url(), "POST", headers, "{}"), 200);
  const RecordedRequest seen = server.requests().at(0);
  std::vector<std::string> names;
  for (const auto& [name, value] : seen.headers) names.push_back(name);
  for (const char* sent :
       {"content-type", "x-weaviate-api-key", "x-letters", "x-padded", "x-empty", "accept"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), sent), names.end())
        << sent << " sent in lower case";
  }
  EXPECT_EQ(seen.values("content-type"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(seen.value("x-letters"), "caf\xC3\xA9") << "UTF-8 bytes as they are";
  EXPECT_EQ(seen.value("x-padded"), "a b") << "the server trims, the value itself was sent";
  EXPECT_EQ(seen.value("x-empty"), "");
  EXPECT_EQ(seen.values("accept"), std::vector<std::string>{"*/*"});
  EXPECT_TRUE(seen.values("user-agent").empty());
  EXPECT_TRUE(seen.values("accept-encoding").empty());
  EXPECT_TRUE(seen.values("cookie").empty());
  EXPECT_EQ(seen.values("host"),
            std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
}

TEST(HeadersOnTheWire, AcceptMembersDifferingInCaseAreBothSentWithoutTheDefault) {
  TestServer server(answer_ok());
  expect_success(
      fetch(server.url(), "GET", {{"Accept", "application/json"}, {"accept", "text/plain"}}), 200);
  auto accepts = server.requests().at(0).values("accept");
  std::sort(accepts.begin(), accepts.end());
  EXPECT_EQ(accepts, (std::vector<std::string>{"application/json", "text/plain"}));
}

struct BadHeader {
  const char* name;
  Json headers;
};

class InvalidHeader : public ::testing::TestWithParam<BadHeader> {};

TEST_P(InvalidHeader, FailsBeforeAnythingIsSent) {
  TestServer server(answer_ok());
  Answer answer =
      fetch(server.url("/x"), "POST", GetParam().headers, "GET /smuggled HTTP/1.1\r\n\r\n");
  expect_failure(answer, "building the request failed", server.url("/x"));
  EXPECT_EQ(server.connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidHeader,
    ::testing::Values(BadHeader{"LineFeedInValue", {{"x-a", "1\nInjected: yes"}}},
                      BadHeader{"CarriageReturnInValue", {{"x-a", "1\r"}}},
                      BadHeader{"NulInValue", {{"x-a", std::string("a\0b", 3)}}},
                      BadHeader{"DeleteInValue", {{"x-a", "\x7F"}}},
                      BadHeader{"SpaceInName", {{"x a", "1"}}}, BadHeader{"EmptyName", {{"", "1"}}},
                      BadHeader{"ColonInName", {{"x:a", "1"}}},
                      BadHeader{"LetterBeyondAsciiInName", {{"caf\xC3\xA9", "1"}}},
                      BadHeader{"AfterValidOnes", {{"a", "1"}, {"b", "2"}, {"c d", "3"}}},
                      // names that would change the framing or the routing of the request
                      BadHeader{"Host", {{"Host", "other.example"}}},
                      BadHeader{"ContentLength", {{"CONTENT-LENGTH", "0"}}},
                      BadHeader{"TransferEncoding", {{"transfer-encoding", "chunked"}}},
                      BadHeader{"Connection", {{"Connection", "close"}}},
                      BadHeader{"KeepAlive", {{"keep-alive", "timeout=5"}}},
                      BadHeader{"Te", {{"TE", "trailers"}}},
                      BadHeader{"Trailer", {{"Trailer", "x-a"}}},
                      BadHeader{"Upgrade", {{"upgrade", "websocket"}}},
                      BadHeader{"Expect", {{"Expect", "100-continue"}}},
                      BadHeader{"ProxyAuthorization", {{"Proxy-Authorization", "Basic eDp5"}}},
                      BadHeader{"ProxyAnything", {{"proxy-x", "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlOnTheWire, UserInformationBecomesBasicAuthorization) {
  TestServer server(answer_ok());
  std::string url =
      "http://us%40er:p%3Ass@127.0.0.1:" + std::to_string(server.port()) + "/secret?q=1";
  expect_success(fetch(url), 200);
  const RecordedRequest seen = server.requests().at(0);
  EXPECT_EQ(seen.target, "/secret?q=1");
  EXPECT_EQ(seen.values("authorization"), std::vector<std::string>{"Basic dXNAZXI6cDpzcw=="});
}

TEST(UrlOnTheWire, UserWithoutPasswordAndBrowserStyleTarget) {
  TestServer server(answer_ok());
  std::string url = " http://j%C3%B6rg@127.0.0.1:" + std::to_string(server.port()) +
                    "/a b/\"q\"?x=\xC3\xA9#frag\n";
  expect_success(fetch(url), 200);
  const RecordedRequest seen = server.requests().at(0);
  EXPECT_EQ(seen.target, "/a%20b/%22q%22?x=%C3%A9");
  EXPECT_EQ(seen.values("authorization"), std::vector<std::string>{"Basic asO2cmc6"});
}

TEST(UrlOnTheWire, UnusableUrlsFailWithoutASend) {
  expect_failure(fetch("ftp://files.example/pub"), "building the request failed",
                 "ftp://files.example/pub");
  expect_failure(fetch("ftp://user:secret@files.example/pub"), "building the request failed",
                 "ftp://files.example/pub");
  expect_failure(fetch("this is no url"), "building the request failed");
  expect_failure(fetch("https://"), "building the request failed");
  expect_failure(fetch(""), "building the request failed");
}

TEST(UnknownMembers, AreIgnoredAndTheRequestIsMade) {
  TestServer server(answer_ok());
  Json args = request_args(server.url("/i"));
  args["request"]["timeout"] = 5;
  args["request"]["Body"] = {1, 2};
  args["extra"] = "x";
  expect_success(fetch_args(args), 200);
  EXPECT_EQ(server.requests().size(), 1U);
}

// --- the response --------------------------------------------------------------------------

TEST(Response, ErrorStatusIsASuccessResultWithTheTablePhrase) {
  TestServer server([](const RecordedRequest&) {
    return respond(404, "{\"error\":\"nope\"}", {{"Content-Type", "application/json"}},
                   "Nicht Gefunden");
  });
  Answer answer = fetch(server.url("/missing"));
  ASSERT_FALSE(answer.rejected);
  EXPECT_EQ(answer.json["ok"], false);
  EXPECT_EQ(answer.json["status"], 404);
  EXPECT_EQ(answer.json["statusText"], "Not Found");
  EXPECT_EQ(answer.json["headers"]["content-type"], "application/json");
  EXPECT_EQ(answer.json["body"], "{\"error\":\"nope\"}");
  EXPECT_FALSE(answer.json.contains("error"));
  // members in their fixed order
  std::vector<std::string> order;
  for (const auto& [key, value] : answer.json.items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"ok", "status", "statusText", "headers", "body"}));
}

struct StatusCase {
  int status;
  bool ok;
  const char* text;
};

class StatusLine : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, OkAndPhraseFromTheCode) {
  int status = GetParam().status;
  TestServer server([status](const RecordedRequest&) {
    return respond(status, "", {}, "Server Says Something");
  });
  Answer answer = fetch(server.url());
  expect_success(answer, status);
  EXPECT_EQ(answer.json["ok"], GetParam().ok);
  EXPECT_EQ(answer.json["statusText"], GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLine,
    ::testing::Values(StatusCase{200, true, "OK"}, StatusCase{201, true, "Created"},
                      StatusCase{203, true, "Non Authoritative Information"},
                      StatusCase{299, true, ""}, StatusCase{300, false, "Multiple Choices"},
                      StatusCase{418, false, "I'm a teapot"}, StatusCase{419, false, ""},
                      StatusCase{503, false, "Service Unavailable"}, StatusCase{599, false, ""},
                      StatusCase{999, false, ""}));

TEST(Response, HeaderMapLastLineWinsAndNonAsciiLinesAreSkipped) {
  TestServer server([](const RecordedRequest&) {
    return Reply{
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nX-Name: Ren\xE9\r\n"
        "X-Utf8: caf\xC3\xA9\r\nX-Tab: a\tb\r\nX-Plain: kept\r\nContent-Length: 0\r\n\r\n"};
  });
  Answer answer = fetch(server.url());
  expect_success(answer, 200);
  const Json& headers = answer.json["headers"];
  EXPECT_EQ(headers["set-cookie"], "b=2");
  EXPECT_FALSE(headers.contains("x-name"));
  EXPECT_FALSE(headers.contains("x-utf8"));
  EXPECT_EQ(headers["x-tab"], "a\tb");
  EXPECT_EQ(headers["x-plain"], "kept");
  EXPECT_EQ(headers["content-length"], "0");
}

// 300 kB of two-, three- and four-byte characters: larger than one read of the body.
std::string many_characters() {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!";
  return text;
}

struct BodyBytes {
  const char* name;
  std::string bytes;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string text;
};

class ResponseBody : public ::testing::TestWithParam<BodyBytes> {};

TEST_P(ResponseBody, DecodedAsUtf8OnlyAndTakenAsItArrives) {
  const BodyBytes& c = GetParam();
  TestServer server(
      [&c](const RecordedRequest&) { return respond(200, c.bytes, c.headers, "OK"); });
  Answer answer = fetch(server.url());
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseBody,
    ::testing::Values(
        BodyBytes{"Utf8", "caf\xC3\xA9 \xF0\x9F\x98\x80", {}, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        BodyBytes{"InvalidBytes", "\xFF\xFE", {}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        BodyBytes{"Latin1Ignored",
                  "caf\xE9",
                  {{"Content-Type", "text/plain; charset=ISO-8859-1"}},
                  "caf\xEF\xBF\xBD"},
        BodyBytes{"NotDecompressed",
                  "\x1F\x8B raw",
                  {{"Content-Encoding", "gzip"}},
                  "\x1F\xEF\xBF\xBD raw"},
        BodyBytes{"NulAndControls", std::string("a\0\x01z", 4), {}, std::string("a\0\x01z", 4)},
        // Reads of the body end at arbitrary bytes, inside sequences too; an unfinished one at
        // the very end is still replaced.
        BodyBytes{"SequencesCutBetweenReads",
                  many_characters() + "\xE2\x82",
                  {},
                  many_characters() + "\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

// The host has its reply envelope written around the result in the result's own buffer.
TEST(Response, ResultsOfEveryKindComeBetweenTheFramingTexts) {
  TestServer server([](const RecordedRequest& request) {
    if (request.target == "/broken")
      return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", {}, true};
    if (request.target == "/empty") return respond(204);
    return respond(200, "body \"x\"", {}, "OK");
  });
  const ResultFraming framing{R"({"ok":true,"value":)", "}"};
  struct Case {
    std::string url;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {server.url("/full"), 200, "body \"x\""},
      {server.url("/broken"), 200, ""},
      {server.url("/empty"), 204, ""},
      {"http://[::1", 0, ""},
  };
  for (const auto& [url, status, body] : cases) {
    FetchOutcome outcome = native_http_fetch(request_args(url).dump(), framing);
    ASSERT_FALSE(outcome.rejected) << url;
    Json envelope = Json::parse(outcome.text);
    EXPECT_EQ(envelope["ok"], true) << url;
    EXPECT_EQ(envelope["value"]["status"], status) << url;
    EXPECT_EQ(envelope["value"]["body"], body) << url;
    // Unframed, the same result.
    EXPECT_EQ(envelope["value"], Json::parse(native_http_fetch(request_args(url).dump()).text));
  }
  FetchOutcome refused = native_http_fetch("{}", framing);
  EXPECT_TRUE(refused.rejected);
  EXPECT_EQ(refused.text.find(framing.before), std::string::npos) << "a rejection is plain text";
}

TEST(Response, HeadAnd204HaveEmptyBodies) {
  TestServer server([](const RecordedRequest& request) {
    if (request.method == "HEAD")
      return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 42\r\nX-H: 1\r\n\r\n"};
    return Reply{"HTTP/1.1 204 No Content\r\nX-D: 1\r\n\r\n"};
  });
  Answer head = fetch(server.url("/h"), "head");
  expect_success(head, 200);
  EXPECT_EQ(head.json["body"], "");
  EXPECT_EQ(head.json["headers"]["content-length"], "42");
  Answer deleted = fetch(server.url("/d"), "DELETE");
  expect_success(deleted, 204);
  EXPECT_EQ(deleted.json["ok"], true);
  EXPECT_EQ(deleted.json["statusText"], "No Content");
  EXPECT_EQ(deleted.json["body"], "");
  EXPECT_EQ(deleted.json["headers"]["x-d"], "1");
}

TEST(Response, OnlyTheFinalHeadCounts) {
  TestServer server([](const RecordedRequest&) {
    return Reply{
        "HTTP/1.1 103 Early Hints\r\nLink: </style.css>\r\n\r\n"
        "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 2\r\n\r\nok"};
  });
  Answer answer = fetch(server.url());
  expect_success(answer, 200);
  EXPECT_FALSE(answer.json["headers"].contains("link"));
  EXPECT_EQ(answer.json["headers"]["x-final"], "yes");
  EXPECT_EQ(answer.json["body"], "ok");
}

struct BrokenBody {
  const char* name;
  std::string bytes;
};

class BodyBreaksAfterHead : public ::testing::TestWithParam<BrokenBody> {};

TEST_P(BodyBreaksAfterHead, GivesRealStatusAndHeadersWithEmptyBody) {
  std::string bytes = GetParam().bytes;
  TestServer server([bytes](const RecordedRequest&) { return Reply{bytes, {}, true}; });
  Answer answer = fetch(server.url());
  expect_success(answer, 201);
  EXPECT_EQ(answer.json["statusText"], "Created");
  EXPECT_EQ(answer.json["headers"]["x-a"], "b");
  EXPECT_EQ(answer.json["body"], "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyBreaksAfterHead,
    ::testing::Values(
        BrokenBody{"ShortOfContentLength",
                   "HTTP/1.1 201 Created\r\nX-A: b\r\nContent-Length: 100\r\n\r\npartial"},
        BrokenBody{
            "ChunkedCutOff",
            "HTTP/1.1 201 Created\r\nX-A: b\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
        BrokenBody{
            "BadChunk",
            "HTTP/1.1 201 Created\r\nX-A: b\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Response, BodyUntilCloseIsRead) {
  TestServer server([](const RecordedRequest&) {
    return Reply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", {}, true};
  });
  Answer answer = fetch(server.url());
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], "until the end");
}

// --- redirects -----------------------------------------------------------------------------

TestServer::Handler hops() {
  return [](const RecordedRequest& request) {
    if (request.target.rfind("/hop/", 0) == 0) {
      int left = std::stoi(request.target.substr(5));
      if (left > 0)
        return respond(302, "", {{"Location", "/hop/" + std::to_string(left - 1)}}, "Found");
      return respond(200, "arrived", {{"X-End", "1"}}, "OK");
    }
    if (request.target == "/to-ftp")
      return respond(301, "", {{"Location", "ftp://files.example/x"}}, "Moved");
    if (request.target == "/see-other")
      return respond(303, "moved", {{"Location", "/landing"}}, "See Other");
    if (request.target == "/no-location") return respond(300, "choose", {}, "Multiple Choices");
    if (request.target == "/empty-location")
      return respond(302, "stay", {{"Location", ""}}, "Found");
    return respond(200, request.method + " " + request.body, {}, "OK");
  };
}

TEST(Redirects, TenAreFollowedToTheFinalResponse) {
  TestServer server(hops());
  Answer answer = fetch(server.url("/hop/10"));
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], "arrived");
  EXPECT_EQ(answer.json["headers"]["x-end"], "1");
  EXPECT_FALSE(answer.json["headers"].contains("location"));
  EXPECT_EQ(server.requests().size(), 11U);
}

TEST(Redirects, ElevenFail) {
  TestServer server(hops());
  expect_failure(fetch(server.url("/hop/11")), "following a redirect failed", server.url("/hop/1"));
}

TEST(Redirects, ToAnotherSchemeFails) {
  TestServer server(hops());
  Answer answer = fetch(server.url("/to-ftp"));
  ASSERT_FALSE(answer.rejected);
  EXPECT_EQ(answer.json["status"], 0);
  EXPECT_EQ(
      answer.json["error"].get<std::string>().rfind("following a redirect failed for url (", 0), 0U)
      << answer.text;
}

TEST(Redirects, SeeOtherTurnsPostIntoGet) {
  TestServer server(hops());
  Answer answer =
      fetch(server.url("/see-other"), "POST", {{"content-type", "text/plain"}}, "payload");
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], "GET ");
  ASSERT_EQ(server.requests().size(), 2U);
  EXPECT_FALSE(server.requests()[1].has_content_length);
}

TEST(Redirects, ThreeHundredWithoutLocationIsTheResult) {
  TestServer server(hops());
  Answer answer = fetch(server.url("/no-location"));
  expect_success(answer, 300);
  EXPECT_EQ(answer.json["ok"], false);
  EXPECT_EQ(answer.json["body"], "choose");
}

TEST(Redirects, EmptyLocationIsNotFollowed) {
  TestServer server(hops());
  Answer answer = fetch(server.url("/empty-location"));
  expect_success(answer, 302);
  EXPECT_EQ(answer.json["statusText"], "Found");
  EXPECT_EQ(answer.json["body"], "stay");
}

// --- failures while sending ------------------------------------------------------------------

TEST(SendFailure, RefusedConnectionNamesOnlyKindAndUrl) {
  std::string url;
  {
    TestServer gone(answer_ok());
    url = gone.url("/v1/schema");
  }  // the port is closed now
  expect_failure(fetch(url), "sending the request failed", url);
}

TEST(SendFailure, UnresolvableHost) {
  expect_failure(fetch("https://no-such-host.invalid/v1/schema"), "sending the request failed",
                 "https://no-such-host.invalid/v1/schema");
}

TEST(SendFailure, ConnectionClosedBeforeTheHead) {
  TestServer server([](const RecordedRequest&) { return Reply{"", {}, true}; });
  expect_failure(fetch(server.url("/x")), "sending the request failed", server.url("/x"));
}

TEST(WaitLimits, SilenceAfterTheHeadEndsTheCallAsAFailure) {
  TestServer server([](const RecordedRequest&) {
    Reply reply{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"};
    reply.stall = true;
    return reply;
  });
  NativeHttpRequest request{server.url("/slow"), "GET", {}, std::nullopt};
  auto result = Json::parse(execute_request(request, process_environment(), {},
                                            {std::chrono::seconds(5), std::chrono::seconds(1)}));
  EXPECT_EQ(result["status"], 0);
  EXPECT_EQ(result["error"], "sending the request failed for url (" + server.url("/slow") + ")");
}

TEST(WaitLimits, SilentPeerDuringConnectEndsTheCallAsAFailure) {
  auto server = TestServer::silent();
  std::string url = "https://127.0.0.1:" + std::to_string(server->port()) + "/";
  NativeHttpRequest request{url, "GET", {}, std::nullopt};
  auto result =
      Json::parse(execute_request(request, process_environment(), {},
                                  {std::chrono::milliseconds(500), std::chrono::seconds(60)}));
  EXPECT_EQ(result["status"], 0);
  EXPECT_EQ(result["error"], "sending the request failed for url (" + url + ")");
}

// The call's own deadline (`timeoutMs`), over every hop and the whole body, whatever the peer
// keeps sending; well before the limits on silence and connecting.
struct Deadline {
  const char* name;
  std::function<Reply(const RecordedRequest&, const std::string& silent_url)> reply;
  const char* phrase;
};

class CallDeadline : public ::testing::TestWithParam<Deadline> {};

TEST_P(CallDeadline, EndsTheCallAsAFailure) {
  auto silent = TestServer::silent();
  const std::string silent_url = "http://127.0.0.1:" + std::to_string(silent->port()) + "/next";
  TestServer server([&](const RecordedRequest& request) { return GetParam().reply(request, silent_url); });
  Json args = request_args(server.url("/slow"));
  args["request"]["timeoutMs"] = 700;
  auto started = std::chrono::steady_clock::now();
  Answer answer = fetch_args(args);
  auto took = std::chrono::steady_clock::now() - started;
  expect_failure(answer, GetParam().phrase, server.url("/slow"));
  EXPECT_GE(took, std::chrono::milliseconds(650));
  EXPECT_LT(took, std::chrono::seconds(20)) << "the silence limit (300 s) ended it, or nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallDeadline,
    ::testing::Values(
        Deadline{"NoHead",
                 [](const RecordedRequest&, const std::string&) {
                   Reply reply{""};
                   reply.stall = true;
                   return reply;
                 },
                 "sending the request failed"},
        // bytes keep coming, so the silence limit never applies
        Deadline{"EndlessTrickle",
                 [](const RecordedRequest&, const std::string&) {
                   Reply reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"};
                   reply.repeated = "1\r\nx\r\n";
                   reply.repeats = UINT64_MAX;
                   reply.pause = std::chrono::milliseconds(50);
                   return reply;
                 },
                 "reading the response failed"},
        Deadline{"BodyStalls",
                 [](const RecordedRequest&, const std::string&) {
                   Reply reply{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"};
                   reply.stall = true;
                   return reply;
                 },
                 "reading the response failed"},
        // the deadline covers the redirect's target too
        Deadline{"RedirectToASilentPeer",
                 [](const RecordedRequest&, const std::string& silent_url) {
                   return respond(307, "", {{"Location", silent_url}});
                 },
                 "sending the request failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- calls side by side ----------------------------------------------------------------------

TEST(Concurrency, ACallStillWaitingDoesNotHoldUpAnother) {
  // The server answers "/slow" only after "/fast" has come back to the caller.
  std::promise<void> fast_done;
  std::shared_future<void> release = fast_done.get_future().share();
  TestServer server([release](const RecordedRequest& request) {
    if (request.target == "/slow") release.wait_for(std::chrono::seconds(60));
    return respond(200, request.target, {}, "OK");
  });
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> finished;
  for (const char* path : {"/slow", "/fast"}) {
    start_native_http_fetch(request_args(server.url(path)).dump(), [&, path](FetchOutcome outcome) {
      std::lock_guard lock(mutex);
      EXPECT_FALSE(outcome.rejected);
      EXPECT_EQ(Json::parse(outcome.text)["body"], path);
      finished.emplace_back(path);
      if (finished.size() == 1) fast_done.set_value();
      changed.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(
      changed.wait_for(lock, std::chrono::seconds(120), [&] { return finished.size() == 2; }));
  EXPECT_EQ(finished, (std::vector<std::string>{"/fast", "/slow"}));
}

TEST(Concurrency, NothingThrownByTheCallbackEndsTheProcess) {
  // The first delivery runs out of memory, the retry throws something else: the call's thread
  // still ends normally (a thread_local's destructor runs only then).
  struct ThreadEnd {
    std::promise<void>* ended;
    ~ThreadEnd() { ended->set_value(); }
  };
  static std::promise<void> ended;
  TestServer server(answer_ok());
  std::mutex mutex;
  std::vector<FetchOutcome> delivered;
  start_native_http_fetch(request_args(server.url("/m")).dump(), [&](FetchOutcome outcome) {
    thread_local ThreadEnd end{&ended};
    std::lock_guard lock(mutex);
    delivered.push_back(std::move(outcome));
    if (delivered.size() == 1) throw std::bad_alloc();
    throw std::runtime_error("the host failed too");
  });
  ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  std::lock_guard lock(mutex);
  ASSERT_EQ(delivered.size(), 2U);
  EXPECT_EQ(Json::parse(delivered[0].text)["status"], 200);
  expect_failure(Answer{delivered[1].rejected, delivered[1].text, Json::parse(delivered[1].text)},
                 "sending the request failed");
}

TEST(Concurrency, RejectedArgumentIsDeliveredThroughTheCallbackToo) {
  std::promise<FetchOutcome> delivered;
  start_native_http_fetch(
      R"({"request":{"url":"https://a.b/","method":"GET"}})",
      [&delivered](FetchOutcome outcome) { delivered.set_value(std::move(outcome)); });
  auto future = delivered.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  FetchOutcome outcome = future.get();
  EXPECT_TRUE(outcome.rejected);
  EXPECT_NE(outcome.text.find("missing field `headers`"), std::string::npos);
}

}  // namespace
}  // namespace korvane::bridge::testing
