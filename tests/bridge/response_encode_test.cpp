#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "response.h"

namespace korvane::bridge {
namespace {

TEST(EncodeResponse, SuccessHasMembersInOrderAndNoError) {
  NativeHttpResponse response;
  response.status = 404;
  response.status_text = "Not Found";
  response.headers = {{"content-type", "application/json"}, {"x-a", "b"}};
  response.body = "{\"error\":[]}";
  EXPECT_EQ(
      encode_response(response),
      R"({"ok":false,"status":404,"statusText":"Not Found","headers":{"content-type":"application/json","x-a":"b"},"body":"{\"error\":[]}"})");
}

TEST(EncodeResponse, OkFollowsStatus) {
  for (auto [status, ok] : std::vector<std::pair<int, bool>>{{199, false},
                                                             {200, true},
                                                             {204, true},
                                                             {299, true},
                                                             {300, false},
                                                             {0, false},
                                                             {999, false}}) {
    NativeHttpResponse response;
    response.status = status;
    auto json = nlohmann::json::parse(encode_response(response));
    EXPECT_EQ(json["ok"], ok) << status;
  }
}

TEST(EncodeResponse, FailureCarriesErrorLast) {
  EXPECT_EQ(
      encode_response(failure_response("sending the request failed for url (https://a.b/)")),
      R"json({"ok":false,"status":0,"statusText":"","headers":{},"body":"","error":"sending the request failed for url (https://a.b/)"})json");
  // The cause, where one is told apart, follows the unchanged text.
  EXPECT_EQ(
      encode_response(failure_response("sending the request failed for url (https://a.b/)",
                                       std::string(kUntrustedCertificate))),
      R"json({"ok":false,"status":0,"statusText":"","headers":{},"body":"","error":"sending the request failed for url (https://a.b/)","errorKind":"certificate"})json");
}

TEST(EncodeResponse, EscapesEveryCharacterJsonRequires) {
  NativeHttpResponse response;
  response.status = 200;
  std::string body = "quote\" back\\ nl\n cr\r tab\t bs\b ff\f nul";
  body += '\0';
  body += "\x01\x1F\x7F caf\xC3\xA9 \xE2\x80\xA8";
  response.body = body;
  std::string text = encode_response(response);
  EXPECT_NE(text.find(R"(quote\" back\\ nl\n cr\r tab\t bs\b ff\f nul\u0000\u0001\u001f)"),
            std::string::npos)
      << text;
  EXPECT_EQ(nlohmann::json::parse(text)["body"], body);
}

TEST(EncodeResponse, InvalidUtf8OutsideTheBodyIsRepairedNotThrown) {
  // The body is repaired by the caller; other texts must never make the JSON invalid.
  NativeHttpResponse response = failure_response("bad \xFF byte");
  auto json = nlohmann::json::parse(encode_response(response));
  EXPECT_EQ(json["error"], "bad \xEF\xBF\xBD byte");
}

// A body appended piece by piece against a small limit: the text never passes it, whatever the
// pieces hold, and a piece refused leaves the text as it was (still a whole JSON text).
TEST(ResultTextLimit, RefusesThePieceThatWouldPassIt) {
  const ResultFraming framing{"[", "]"};
  const std::size_t head = ResultText(framing, 200, "OK", {}, 0).finish().size();
  for (std::string piece : {std::string("x"), std::string("\x01"), std::string("\""),
                            std::string("\xC3\xA9"), std::string("\xE2\x82")}) {
    for (std::size_t room : {std::size_t{0}, std::size_t{7}, std::size_t{64}}) {
      const std::size_t limit = head + 3 + room;  // three bytes kept for a sequence left open
      ResultText text(framing, 200, "OK", {}, 0, limit);
      std::size_t taken = 0;
      while (text.append_body(piece)) ++taken;
      std::string out = std::move(text).finish();
      SCOPED_TRACE(::testing::PrintToString(piece) + " room " + std::to_string(room));
      EXPECT_LE(out.size(), limit);
      auto body = nlohmann::json::parse(out.substr(1, out.size() - 2))["body"].get<std::string>();
      // Every piece taken is in the body; one more would not have fitted.
      std::string expected;
      for (std::size_t i = 0; i < taken; ++i) expected += piece;
      if (piece == "\xE2\x82" && taken > 0) {
        EXPECT_EQ(body.find("\xEF\xBF\xBD"), 0U) << "broken sequences are replaced";
      } else {
        EXPECT_EQ(body, expected);
      }
      ResultText probe(framing, 200, "OK", {}, 0);
      for (std::size_t i = 0; i <= taken; ++i) probe.append_body(piece);
      EXPECT_GT(std::move(probe).finish().size(), limit - 3);
    }
  }
}

}  // namespace
}  // namespace korvane::bridge
