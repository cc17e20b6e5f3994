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

}  // namespace
}  // namespace korvane::bridge
