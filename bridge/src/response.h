// The result record of one bridge call and its JSON text.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace korvane::bridge {

struct NativeHttpResponse {
  int status = 0;  // 0 for a failure result
  std::string status_text;
  std::map<std::string, std::string> headers;
  std::string body;                  // valid UTF-8
  std::optional<std::string> error;  // set only for a failure result
};

NativeHttpResponse failure_response(std::string error);

// {"ok","status","statusText","headers","body"[,"error"]} in that order, compact.
std::string encode_response(const NativeHttpResponse& response);

}  // namespace korvane::bridge
