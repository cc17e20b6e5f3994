// Any argument text gives a rejection or a request that passes or fails the checks made
// before sending; nothing crashes, and every result encodes as valid JSON.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "decode.h"
#include "header_rules.h"
#include "method.h"
#include "proxy.h"
#include "reason_phrases.h"
#include "request_url.h"
#include "response.h"

using namespace korvane::bridge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto decoded = decode_request(input);
  if (auto* rejection = std::get_if<std::string>(&decoded)) {
    if (rejection->find("native_http_fetch") == std::string::npos) __builtin_trap();
    return 0;
  }
  const auto& request = std::get<NativeHttpRequest>(decoded);
  (void)method_name(map_method(request.method));
  auto invalid = first_invalid_header(request.headers);
  for (const auto& [name, value] : request.headers) {
    if (!invalid && (!is_header_name(name) || !is_header_value(value))) __builtin_trap();
  }
  auto url = parse_request_url(request.url);
  NativeHttpResponse response;
  if (auto* parsed = std::get_if<RequestUrl>(&url)) {
    EnvLookup env = [&request](const char*) -> std::optional<std::string> {
      return request.method;
    };
    (void)select_proxy(parsed->scheme, parsed->host, env);
    response = failure_response("building the request failed for url (" + parsed->href() + ")");
  } else {
    // The raw input as a response: header lines and a body of arbitrary bytes.
    ResponseHeaderMap headers;
    for (std::size_t at = 0; at < input.size();) {
      auto end = input.find('\n', at);
      if (end == std::string_view::npos) end = input.size();
      headers.add_line(input.substr(at, end - at + 1));
      at = end + 1;
    }
    response.status = static_cast<int>(size % 1000);
    response.status_text = std::string(reason_phrase(response.status));
    response.headers = headers.values();
    response.body = std::string(input);  // repaired by the encoder
  }
  auto json = nlohmann::json::parse(encode_response(response), nullptr, false);
  if (json.is_discarded()) __builtin_trap();
  return 0;
}
