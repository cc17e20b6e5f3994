// Large bodies and many calls at once (also run under AddressSanitizer for leaks).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "korvane/bridge/native_http_fetch.h"
#include "support/fetch.h"
#include "support/test_server.h"

namespace korvane::bridge::testing {
namespace {

TEST(Load, HundredMegabyteBodyArrivesWhole) {
  std::string unit =
      "0123456789 caf\xC3\xA9 abcdefghijklmnopqrstuvwxyz. ";  // with a two-byte letter
  std::string body;
  body.reserve(100 << 20);
  while (body.size() + unit.size() <= (100U << 20)) body += unit;
  TestServer server([&body](const RecordedRequest&) { return respond(200, body, {}, "OK"); });

  FetchOutcome outcome = native_http_fetch(request_args(server.url("/big")).dump());
  ASSERT_FALSE(outcome.rejected);
  const std::string prefix = R"({"ok":true,"status":200,"statusText":"OK","headers":{)";
  ASSERT_EQ(outcome.text.compare(0, prefix.size(), prefix), 0) << outcome.text.substr(0, 300);
  auto start = outcome.text.find(R"("body":")");
  ASSERT_NE(start, std::string::npos);
  start += 8;
  // The body holds no character that JSON escapes, so it appears as it is, then the record ends.
  ASSERT_EQ(outcome.text.size(), start + body.size() + 2);
  EXPECT_TRUE(outcome.text.compare(start, body.size(), body) == 0);
  EXPECT_EQ(outcome.text.substr(outcome.text.size() - 2), "\"}");
}

TEST(Load, TwoHundredCallsInFlightAtOnceEachGetTheirOwnResult) {
  constexpr int kCalls = 200;
  // Every request is held until all of them have reached the server: this passes only when
  // no call waits for another to finish.
  std::mutex mutex;
  std::condition_variable arrived_all;
  int arrived = 0;
  bool all_arrived = false;
  TestServer server([&](const RecordedRequest& request) {
    std::unique_lock lock(mutex);
    if (++arrived == kCalls) arrived_all.notify_all();
    bool together =
        arrived_all.wait_for(lock, std::chrono::seconds(120), [&] { return arrived >= kCalls; });
    all_arrived = together;
    return respond(200, "answer to " + request.target, {{"X-Path", request.target}}, "OK");
  });

  std::condition_variable finished_all;
  std::vector<std::string> bodies(kCalls);
  int finished = 0;
  for (int i = 0; i < kCalls; ++i) {
    std::string path = "/call/" + std::to_string(i);
    start_native_http_fetch(request_args(server.url(path)).dump(), [&, i](FetchOutcome outcome) {
      Json json = outcome.rejected ? Json() : Json::parse(outcome.text);
      std::lock_guard lock(mutex);
      bodies[i] = json.is_object() ? json["body"].get<std::string>() : outcome.text;
      if (++finished == kCalls) finished_all.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(
      finished_all.wait_for(lock, std::chrono::seconds(280), [&] { return finished == kCalls; }))
      << finished << " of " << kCalls << " calls finished";
  EXPECT_TRUE(all_arrived);
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(bodies[i], "answer to /call/" + std::to_string(i));
}

}  // namespace
}  // namespace korvane::bridge::testing
