// Carrying out one decoded request with a client of its own.
#pragma once

#include <chrono>

#include "proxy.h"
#include "request.h"
#include "response.h"

namespace korvane::bridge {

// Bounds on waiting, so that a dead peer cannot keep a call pending forever.
struct WaitLimits {
  std::chrono::milliseconds connect{std::chrono::seconds(30)};   // TCP, proxy tunnel and TLS setup
  std::chrono::milliseconds silence{std::chrono::seconds(300)};  // no byte moving either way
};

// The most reply text one call hands over, framing included, counted as it is written: a body
// whose escaped text would pass it ends the call with a failure result. The web view holds the
// text again as a script string, so it must stay far below what either side can hold.
inline constexpr std::size_t kMaxReplyText = std::size_t{256} << 20;

// The result's JSON text between the framing's texts. Never throws; every failure is a failure
// result.
std::string execute_request(const NativeHttpRequest& request, const EnvLookup& env,
                            ResultFraming framing = {}, const WaitLimits& limits = {});

}  // namespace korvane::bridge
