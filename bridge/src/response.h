// The result record of one bridge call and its JSON text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "korvane/bridge/native_http_fetch.h"
#include "korvane/text/json_string.h"

namespace korvane::bridge {

struct NativeHttpResponse {
  int status = 0;  // 0 for a failure result
  std::string status_text;
  std::map<std::string, std::string> headers;
  std::string body;                  // any bytes; the JSON text carries them repaired
  std::optional<std::string> error;  // set only for a failure result
  // Set only for a failure whose cause the page words on its own: kUntrustedCertificate.
  std::optional<std::string> error_kind;
};

// The server's certificate does not lead to one of the trusted roots. The error text stays the
// same as for every send failure; this member says why.
inline constexpr std::string_view kUntrustedCertificate = "certificate";

NativeHttpResponse failure_response(std::string error,
                                    std::optional<std::string> error_kind = std::nullopt);

// {"ok","status","statusText","headers","body"[,"error"[,"errorKind"]]} in that order, compact, between the
// framing's two texts.
std::string encode_response(const NativeHttpResponse& response, ResultFraming framing = {});

// The same JSON text, its body written as it arrives: everything before the body at once, then
// the body piece by piece, repaired and escaped straight into the one buffer.
class ResultText {
 public:
  // `expected_body`: bytes to make room for at once (an announced length, bounded by the caller).
  // `limit`: the most text, framing included, that appending the body may make of it.
  ResultText(ResultFraming framing, int status, std::string_view status_text,
             const std::map<std::string, std::string>& headers, std::size_t expected_body,
             std::size_t limit = std::string::npos);

  // False, and nothing appended, when the escaped bytes would take the text past the limit;
  // the buffer never grows beyond it. Throws std::bad_alloc when the buffer cannot grow.
  bool append_body(std::string_view bytes);
  std::string finish(const std::optional<std::string>& error = std::nullopt,
                     const std::optional<std::string>& error_kind = std::nullopt) &&;

 private:
  ResultFraming framing_;
  std::size_t limit_;
  std::string out_;
  std::string near_limit_;  // a piece escaped aside, when it might not fit
  text::JsonStringPieces body_;
};

}  // namespace korvane::bridge
