// A call made while the process exits, after static destruction: what a call reads (the trust
// anchors, libcurl's and OpenSSL's global state) must still be there. The host's call threads
// are detached, so the process may well exit while one runs.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/fetch.h"
#include "support/test_certificates.h"
#include "support/test_server.h"
#include "support/tinyproxy.h"

namespace {

using korvane::bridge::testing::TestServer;

TestServer* server = nullptr;  // outlives the statics; deleted by the exit handler

bool https_call_succeeds() {
  auto answer = korvane::bridge::testing::fetch(server->url("/"));
  return !answer.rejected && answer.json["status"] == 200;
}

void call_after_static_destruction() {
  bool succeeded = https_call_succeeds();
  delete server;
  if (!succeeded) {
    std::fputs("a call after static destruction failed\n", stderr);
    std::_Exit(1);
  }
  std::puts("a call after static destruction succeeded");
}

}  // namespace

int main() {
  using namespace korvane::bridge::testing;
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& name : proxy_variables()) ::unsetenv(name.c_str());
  if (test_ca_dir().empty()) {
    std::puts("skipped: the build's test root came without a key");
    return 0;
  }
  // Registered before any call brings the bridge's statics (and libcurl's and OpenSSL's global
  // state) into being, so that it runs after they are torn down.
  std::atexit(call_after_static_destruction);
  // The first call sets up the libraries: here it fails, as nothing listens on the port.
  auto refused = fetch("https://127.0.0.1:" + std::to_string(unused_port()) + "/");
  if (refused.rejected || refused.json["status"] != 0) return 1;
  server =
      new TestServer([](const RecordedRequest&) { return respond(200, "still here", {}, "OK"); },
                     loopback_certificate());
  return https_call_succeeds() ? 0 : 1;
}
