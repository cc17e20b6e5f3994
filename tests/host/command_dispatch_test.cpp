// Routing page calls to host commands by exact name.
#include "command_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "commands.h"

namespace korvane::host {
namespace {

struct Answer {
  int resolves = 0;
  int rejects = 0;
  std::string text;
};

class RecordingReply : public CallReply {
 public:
  explicit RecordingReply(Answer& answer) : answer_(answer) {}
  void resolve(std::string json) override { ++answer_.resolves, answer_.text = std::move(json); }
  void reject(std::string message) override {
    ++answer_.rejects, answer_.text = std::move(message);
  }

 private:
  Answer& answer_;
};

Answer call(const CommandDispatch& dispatch, std::string_view name, std::string args = "{}") {
  Answer answer;
  dispatch.dispatch(name, std::move(args), std::make_unique<RecordingReply>(answer));
  return answer;
}

// A stand-in command that answers from its arguments, as the real one answers from a request.
CommandDispatch echo_dispatch(int& started) {
  return CommandDispatch({{"native_http_fetch", [&started](std::string args, auto done) {
                             ++started;
                             if (args == "bad") {
                               done({true, "invalid args"});
                             } else {
                               done({false, result_envelope(args)});
                             }
                           }}});
}

TEST(CommandDispatch, UnknownNamesRejectWithCommandNotFound) {
  int started = 0;
  const CommandDispatch dispatch = echo_dispatch(started);
  const std::pair<std::string, std::string> cases[] = {
      {"nope", "Command nope not found"},
      {"", "Command  not found"},
      {"Native_http_fetch", "Command Native_http_fetch not found"},
      {"native_http_fetch ", "Command native_http_fetch  not found"},
      {"native-http-fetch", "Command native-http-fetch not found"},
      {std::string("native_http_fetch\0", 18),
       std::string("Command native_http_fetch\0 not found", 36)},
  };
  for (const auto& [name, message] : cases) {
    const Answer answer = call(dispatch, name);
    EXPECT_EQ(answer.rejects, 1) << name;
    EXPECT_EQ(answer.resolves, 0) << name;
    EXPECT_EQ(answer.text, message);
  }
  EXPECT_EQ(started, 0);
}

TEST(CommandDispatch, AKnownNameStartsItsCommandAndPassesItsOutcome) {
  int started = 0;
  const CommandDispatch dispatch = echo_dispatch(started);
  const Answer ok = call(dispatch, "native_http_fetch", R"({"request":{}})");
  EXPECT_EQ(ok.resolves, 1);
  EXPECT_EQ(ok.text, R"({"ok":true,"value":{"request":{}}})");
  const Answer refused = call(dispatch, "native_http_fetch", "bad");
  EXPECT_EQ(refused.rejects, 1);
  EXPECT_EQ(refused.text, "invalid args");
  // An unknown call in between leaves the command working.
  call(dispatch, "nope");
  EXPECT_EQ(call(dispatch, "native_http_fetch", "[1]").text, R"({"ok":true,"value":[1]})");
  EXPECT_EQ(started, 3);
}

class PromisedReply : public CallReply {
 public:
  explicit PromisedReply(std::promise<std::pair<bool, std::string>>& done) : done_(done) {}
  void resolve(std::string json) override { done_.set_value({true, std::move(json)}); }
  void reject(std::string message) override { done_.set_value({false, std::move(message)}); }

 private:
  std::promise<std::pair<bool, std::string>>& done_;
};

TEST(CommandDispatch, TheHostsTableRoutesOnlyNativeHttpFetchToTheBridge) {
  const CommandDispatch dispatch = make_command_dispatch();
  const Answer answer = call(dispatch, "nope");
  EXPECT_EQ(answer.rejects, 1);
  EXPECT_EQ(answer.text, "Command nope not found");

  // An argument without "request" is refused by the bridge itself, on its own thread.
  std::promise<std::pair<bool, std::string>> done;
  auto outcome = done.get_future();
  dispatch.dispatch("native_http_fetch", "{}", std::make_unique<PromisedReply>(done));
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto [resolved, text] = outcome.get();
  EXPECT_FALSE(resolved);
  EXPECT_NE(text.find("request"), std::string::npos) << text;
  EXPECT_EQ(text.find("not found"), std::string::npos) << text;

  // A request the bridge carries out (and fails: the address is no URL) resolves with the
  // reply's envelope around the bridge's result.
  std::promise<std::pair<bool, std::string>> failed;
  auto result = failed.get_future();
  dispatch.dispatch("native_http_fetch",
                    R"({"request":{"url":"http://[::1","method":"GET","headers":{}}})",
                    std::make_unique<PromisedReply>(failed));
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto [fetched, envelope] = result.get();
  EXPECT_TRUE(fetched);
  const std::string value = R"({"ok":false,"status":0,"statusText":"","headers":{},"body":"",)"
                            R"("error":"building the request failed"})";
  EXPECT_EQ(envelope, R"({"ok":true,"value":)" + value + "}");
}

}  // namespace
}  // namespace korvane::host
