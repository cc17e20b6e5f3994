// Memory stays bounded whatever a server sends or announces. A program of its own, so that no
// other test's allocations move the process's peaks.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#include "support/expectations.h"
#include "support/fetch.h"
#include "support/test_server.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
// AddressSanitizer keeps freed blocks in quarantine, up to 256 MiB: a buffer the bridge has
// outgrown would count as held. A small quarantine lets such blocks go when they are freed.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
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

TEST(BoundedMemory, BodyOverTheLimitFailsWithoutBeingHeld) {
  constexpr std::uint64_t kUnits = 600;  // MiB, streamed: the server never holds it whole
  TestServer server([](const RecordedRequest&) {
    Reply reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kUnits * kMiB) + "\r\n\r\n"};
    reply.repeated = std::string(kMiB, 'x');
    reply.repeats = kUnits;
    return reply;
  });
  reset_resident_peak();
  long long before = status_bytes("VmRSS");
  Answer answer = fetch(server.url("/huge"));
  long long growth = status_bytes("VmHWM") - before;
  std::cout << "resident peak grew by " << growth / kMiB << " MiB\n";
  ASSERT_LT(answer.text.size(), 4096U) << "the body was kept";
  expect_failure(answer, "reading the response failed", server.url("/huge"));
  EXPECT_LT(growth, 800 * kMiB);
}

}  // namespace
}  // namespace korvane::bridge::testing
