// The decoded request record of one bridge call.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::bridge {

struct NativeHttpRequest {
  std::string url;
  std::string method;
  // In the order the argument listed them; names as given (the sender lower-cases them).
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // absent: no body; empty: a body of zero length
  // The whole call, every redirect and the last body byte included.
  std::chrono::milliseconds timeout{kDefaultTimeout};

  static constexpr std::chrono::milliseconds kDefaultTimeout{300000};
};

}  // namespace korvane::bridge
