// Memory stays bounded whatever a server sends or announces. A program of its own, so that no
// other test's allocations move the process's peaks.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_server.h"
#include "execute.h"
#include "korvane/bridge/native_http_fetch.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
// AddressSanitizer keeps freed blocks in quarantine, up to 256 MiB: a buffer the bridge has
// outgrown would count as held. A small quarantine lets such blocks go when they are freed.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#define KORVANE_SANITIZED 1
#endif
#endif

namespace korvane::bridge::testing {
namespace {

constexpr long long kMiB = 1 << 20;

// A field of /proc/self/status in bytes ("VmHWM:   123 kB").
long long status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1)) * 1024;
  }
  ADD_FAILURE() << field << " missing from /proc/self/status";
  return 0;
}

// Starts the peak resident size (VmHWM) over from the current one.
void reset_resident_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  ASSERT_TRUE(clear.flush()) << "cannot reset the resident peak";
}

TEST(BoundedMemory, AnnouncedLengthIsNotReservedUpFront) {
  TestServer server([](const RecordedRequest&) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 107374182400\r\n\r\nshort", {}, true};
  });
  // Reserved but untouched memory is not resident: the virtual peak shows it. (First in this
  // program, before the large body below raises that peak.)
  long long before = status_bytes("VmPeak");
  Answer answer = fetch(server.url("/announced"));
  long long growth = status_bytes("VmPeak") - before;
  std::cout << "virtual peak grew by " << growth / kMiB << " MiB\n";
  expect_success(answer, 200);
  EXPECT_EQ(answer.json["body"], "") << "the body broke off";
  EXPECT_LT(growth, 512 * kMiB) << "thread stacks and arenas, not a reserved body";
}

// What the host writes around a result: the bound counts it too.
constexpr ResultFraming kEnvelope{R"({"ok":true,"value":)", "}"};
constexpr long long kLimit = static_cast<long long>(kMaxReplyText);
// What the whole program may hold at its peak for one call, whatever the body.
constexpr long long kMostResident = kLimit * 6 / 5 + 64 * kMiB;

// A body made of one unit over and over: how it escapes decides how soon the bound is reached.
struct BodyKind {
  const char* name;
  std::string unit;     // whole UTF-8 sequences, so that units join into valid text
  std::size_t escaped;  // the text one unit becomes in the reply
};

std::string repeated(std::string_view pattern, std::size_t count) {
  std::string out;
  out.reserve(pattern.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += pattern;
  return out;
}

void PrintTo(const BodyKind& kind, std::ostream* out) { *out << kind.name; }

std::vector<BodyKind> body_kinds() {
  constexpr std::size_t kPatterns = 116508;  // ~1 MiB of the 9-byte pattern below
  std::vector<BodyKind> kinds{
      {"control bytes", std::string(kMiB, '\x01'), 6 * kMiB},    // each becomes \u0001
      {"quotes", std::string(kMiB, '"'), 2 * kMiB},              // each becomes \"
      {"multi-byte UTF-8", repeated("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", kPatterns),
       9 * kPatterns},                                           // é€😀 as they are
      {"plain ASCII", std::string(kMiB, 'x'), kMiB},
  };
#ifdef KORVANE_SANITIZED
  // Every pass of a few hundred MiB takes half a minute there; the code paths are the same.
  kinds.resize(1);
#endif
  return kinds;
}

enum class Framing { Announced, Chunked, EndlessChunked };
void PrintTo(Framing framing, std::ostream* out) {
  *out << (framing == Framing::Announced ? "announced" : framing == Framing::Chunked ? "chunked" : "endless chunked");
}

// `units` bodies' worth of one kind, with its length announced or in chunks.
Reply body_reply(const BodyKind& kind, std::uint64_t units, Framing framing,
                 std::string_view status = "200 OK", std::string_view extra_headers = "") {
  Reply reply;
  reply.bytes = "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(extra_headers);
  if (framing == Framing::Announced) {
    reply.bytes += "Content-Length: " + std::to_string(units * kind.unit.size()) + "\r\n\r\n";
    reply.repeated = kind.unit;
  } else {
    reply.bytes += "Transfer-Encoding: chunked\r\n\r\n";
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", kind.unit.size());
    reply.repeated = size + kind.unit + "\r\n";
  }
  reply.repeats = framing == Framing::EndlessChunked ? UINT64_MAX : units;
  if (framing == Framing::Chunked) reply.last = "0\r\n\r\n";
  return reply;
}

struct Measured {
  FetchOutcome outcome;
  long long peak = 0;  // the process's resident peak during the call
};

Measured measured_fetch(const std::string& url) {
  reset_resident_peak();
  Measured measured;
  measured.outcome = native_http_fetch(request_args(url).dump(), kEnvelope);
  measured.peak = status_bytes("VmHWM");
  return measured;
}

// The failure result inside the envelope.
void expect_read_failure(const FetchOutcome& outcome, const std::string& url) {
  ASSERT_FALSE(outcome.rejected);
  ASSERT_LT(outcome.text.size(), 4096U) << "the body was kept";
  Json reply = Json::parse(outcome.text);
  Answer answer{false, outcome.text, reply["value"]};
  expect_failure(answer, "reading the response failed", url);
}

class BodyPastTheBound : public ::testing::TestWithParam<std::tuple<BodyKind, Framing>> {};

TEST_P(BodyPastTheBound, FailsWithinTheResidentBound) {
  const BodyKind& kind = std::get<0>(GetParam());
  const Framing framing = std::get<1>(GetParam());
  // Enough units that the escaped text passes the bound (endless: never stops on its own).
  const std::uint64_t units = static_cast<std::uint64_t>(kLimit) / kind.escaped + 2;
  TestServer server([&](const RecordedRequest&) {
    return body_reply(kind, units, framing);
  });
  Measured measured = measured_fetch(server.url("/huge"));
  std::cout << kind.name << ": resident peak " << measured.peak / kMiB << " MiB\n";
  expect_read_failure(measured.outcome, server.url("/huge"));
  EXPECT_LT(measured.peak, kMostResident);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyPastTheBound,
    ::testing::Combine(::testing::ValuesIn(body_kinds()),
                       ::testing::Values(Framing::Announced, Framing::EndlessChunked)));

// A body whose reply comes close to the bound is handed over whole, within the same memory.
class BodyUnderTheBound : public ::testing::TestWithParam<BodyKind> {};

TEST_P(BodyUnderTheBound, IsHandedOverWhole) {
  const BodyKind& kind = GetParam();
  const std::uint64_t units = static_cast<std::uint64_t>(kLimit - kMiB) / kind.escaped;
  TestServer server([&](const RecordedRequest&) { return body_reply(kind, units, Framing::Chunked); });
  Measured measured = measured_fetch(server.url("/large"));
  std::cout << kind.name << ": resident peak " << measured.peak / kMiB << " MiB\n";
  const std::string& text = measured.outcome.text;
  ASSERT_FALSE(measured.outcome.rejected);
  // The body's text is all there, between the head and the end; it is not parsed here, as
  // that would hold it twice more.
  const std::string before_body = R"(,"body":")";
  auto body_at = text.find(before_body);
  ASSERT_NE(body_at, std::string::npos);
  body_at += before_body.size();
  EXPECT_TRUE(text.starts_with(R"({"ok":true,"value":{"ok":true,"status":200,)")) << text.substr(0, 80);
  EXPECT_EQ(text.size() - body_at, units * kind.escaped + std::string_view(R"("}})").size());
  EXPECT_EQ(text.substr(text.size() - 3), R"("}})");
  EXPECT_LE(text.size(), kMaxReplyText);
  EXPECT_LT(measured.peak, kMostResident);
}

INSTANTIATE_TEST_SUITE_P(Cases, BodyUnderTheBound, ::testing::ValuesIn(body_kinds()));

TEST(BoundedReply, EndsAtTheBoundCountedAsWritten) {
  // The reply text with an empty body, then bodies that fill the bound exactly and one byte more.
  std::uint64_t length = 0;
  TestServer server([&](const RecordedRequest&) {
    Reply reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" +
                std::string(length % kMiB, 'x')};
    reply.repeated = std::string(kMiB, 'x');
    reply.repeats = length / kMiB;
    return reply;
  });
  // The reply without a body, its content-length header written with as many digits as below.
  length = 100000000;
  const std::size_t head = native_http_fetch(request_args(server.url("/")).dump(), kEnvelope)
                               .text.size() - length;
  // Room is kept for what ends the text; a body that leaves a few bytes of the bound over fits.
  length = kMaxReplyText - head - 8;
  FetchOutcome full = native_http_fetch(request_args(server.url("/")).dump(), kEnvelope);
  EXPECT_EQ(full.text.size(), kMaxReplyText - 8) << full.text.substr(0, 300);
  full = {};
  length = kMaxReplyText - head + 1;
  expect_read_failure(native_http_fetch(request_args(server.url("/")).dump(), kEnvelope),
                      server.url("/"));
}

TEST(BoundedReply, RedirectBodyThatNeverEndsCounts) {
  const BodyKind plain{"plain ASCII", std::string(kMiB, 'x'), kMiB};
  TestServer target([](const RecordedRequest&) { return respond(200, "never reached"); });
  TestServer server([&](const RecordedRequest&) {
    return body_reply(plain, 0, Framing::EndlessChunked, "302 Found",
                      "Location: " + target.url("/next") + "\r\n");
  });
  Measured measured = measured_fetch(server.url("/moved"));
  expect_read_failure(measured.outcome, server.url("/moved"));
  EXPECT_TRUE(target.requests().empty());
  EXPECT_LT(measured.peak, kMostResident);
}

}  // namespace
}  // namespace korvane::bridge::testing
