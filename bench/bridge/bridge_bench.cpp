// Benchmarks of native_http_fetch, each against a named baseline measured in the same run:
//  (a) one call's round trip over local HTTP  vs  the same request made with libcurl directly
//  (b) 100 calls started together, each answered after 200 ms  vs  one such call alone
//  (c) a 50 MB body from the page's call to the reply the host hands to the web view: time and
//      peak memory  vs  libcurl writing the same body to a buffer
#include <curl/curl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "commands.h"
#include "korvane/bridge/native_http_fetch.h"
#include "support/fetch.h"
#include "support/test_server.h"

using namespace korvane::bridge;
using namespace korvane::bridge::testing;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::size_t append_to(char* data, std::size_t size, std::size_t count, void* buffer) {
  static_cast<std::string*>(buffer)->append(data, size * count);
  return size * count;
}

// The baseline client: a fresh libcurl handle, HTTP/1.1, the body into a string.
std::string curl_get(const std::string& url) {
  CURL* handle = curl_easy_init();
  std::string body;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &append_to);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return body;
}

std::string bridge_get(const std::string& url) {
  return native_http_fetch(request_args(url).dump()).text;
}

// Keeps the envelope a reply would hand to the web view.
class KeptReply : public korvane::host::CallReply {
 public:
  explicit KeptReply(std::promise<std::string>& kept) : kept_(kept) {}
  void resolve(std::string envelope) override { kept_.set_value(std::move(envelope)); }
  void reject(std::string message) override { kept_.set_value(std::move(message)); }

 private:
  std::promise<std::string>& kept_;
};

// The page's call as the host carries it out: dispatch, the bridge on its thread, the reply.
std::string host_call(const korvane::host::CommandDispatch& dispatch, const std::string& url) {
  std::promise<std::string> kept;
  auto envelope = kept.get_future();
  dispatch.dispatch("native_http_fetch", request_args(url).dump(),
                    std::make_unique<KeptReply>(kept));
  return envelope.get();
}

long rss_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return 0;
}

struct Measured {
  double ms = 0;
  double peak_mb = 0;  // growth of the resident set over the run
};

// Runs `work` in a child process so that its peak memory is its own.
template <typename Work>
Measured in_child(Work work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    long before = rss_kb("VmRSS:");
    auto start = Clock::now();
    work();
    Measured measured{ms_since(start), static_cast<double>(rss_kb("VmHWM:") - before) / 1024.0};
    ssize_t written = ::write(pipe_ends[1], &measured, sizeof measured);
    ::_exit(written == sizeof measured ? 0 : 1);
  }
  Measured measured;
  ssize_t got = ::read(pipe_ends[0], &measured, sizeof measured);
  ::waitpid(pid, nullptr, 0);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  return got == sizeof measured ? measured : Measured{};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void round_trip() {
  TestServer server([](const RecordedRequest&) {
    return respond(200, R"({"classes":[{"class":"Article"}]})",
                   {{"Content-Type", "application/json"}}, "OK");
  });
  const std::string url = server.url("/v1/schema");
  constexpr int kCalls = 1000;
  for (int i = 0; i < 20; ++i) {  // warm up both paths
    curl_get(url);
    bridge_get(url);
  }
  // Calls alternate one by one, so that the machine's noise falls on both alike; medians.
  std::vector<double> bridge;
  std::vector<double> curl;
  for (int i = 0; i < kCalls; ++i) {
    auto start = Clock::now();
    curl_get(url);
    curl.push_back(ms_since(start));
    start = Clock::now();
    bridge_get(url);
    bridge.push_back(ms_since(start));
  }
  std::printf(
      "(a) round trip over local HTTP (median of %d alternating calls): native_http_fetch %.3f ms, "
      "libcurl directly %.3f ms: ratio %.2f (target <= 1.1)\n",
      kCalls, median(bridge), median(curl), median(bridge) / median(curl));
}

// 100 calls at once, waited for together; milliseconds from the first start to the last result.
double hundred_calls(const TestServer& server) {
  constexpr int kCalls = 100;
  std::mutex mutex;
  std::condition_variable done;
  int finished = 0;
  auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    start_native_http_fetch(request_args(server.url("/many/" + std::to_string(i))).dump(),
                            [&](FetchOutcome) {
                              std::lock_guard lock(mutex);
                              if (++finished == kCalls) done.notify_all();
                            });
  }
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished == kCalls; });
  return ms_since(start);
}

void calls_together() {
  TestServer server([](const RecordedRequest& request) {
    Reply reply = respond(200, "late " + request.target, {}, "OK");
    reply.delay = std::chrono::milliseconds(200);
    return reply;
  });
  std::vector<double> ones;
  std::vector<double> alls;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    bridge_get(server.url("/one"));
    ones.push_back(ms_since(start));
    alls.push_back(hundred_calls(server));
  }
  std::printf(
      "(b) 100 calls started together, each answered after 200 ms (median of 5): %.0f ms in all, "
      "one call alone %.0f ms: ratio %.2f (target <= 2)\n",
      median(alls), median(ones), median(alls) / median(ones));
}

void big_body() {
  const std::size_t size = 50U << 20;
  std::string body;
  body.reserve(size);
  while (body.size() < size)
    body += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
  body.resize(size);
  TestServer server([&body](const RecordedRequest&) { return respond(200, body, {}, "OK"); });
  const std::string url = server.url("/big");
  Measured best_curl{1e9, 1e9};
  Measured best_bridge{1e9, 1e9};
  for (int round = 0; round < 3; ++round) {
    Measured curl = in_child([&url] { curl_get(url); });
    Measured bridge = in_child([&url] {
      const auto dispatch = korvane::host::make_command_dispatch();
      if (host_call(dispatch, url).size() < size) std::fprintf(stderr, "(c) the body is missing\n");
    });
    best_curl = {std::min(best_curl.ms, curl.ms), std::min(best_curl.peak_mb, curl.peak_mb)};
    best_bridge = {std::min(best_bridge.ms, bridge.ms),
                   std::min(best_bridge.peak_mb, bridge.peak_mb)};
  }
  std::printf(
      "(c) 50 MB body (best of 3), page call to reply envelope: %.0f ms, +%.0f MB peak; libcurl to "
      "a buffer %.0f ms, +%.0f MB peak: time ratio %.2f (target <= 1.5), memory ratio %.2f "
      "(target <= 1.2)\n",
      best_bridge.ms, best_bridge.peak_mb, best_curl.ms, best_curl.peak_mb,
      best_bridge.ms / best_curl.ms, best_bridge.peak_mb / best_curl.peak_mb);
}

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& name : proxy_variables()) ::unsetenv(name.c_str());
  curl_global_init(CURL_GLOBAL_DEFAULT);
  round_trip();
  calls_together();
  big_body();
  return 0;
}
