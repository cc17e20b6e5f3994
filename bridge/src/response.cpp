#include "response.h"

#include "korvane/text/json_string.h"
#include "korvane/text/utf8.h"

namespace korvane::bridge {
namespace {

// Results have always carried the short forms \b and \f; the bytes stay as they were.
constexpr auto kEscapes = text::BackspaceFormFeed::short_escapes;

// JSON texts must be valid UTF-8; the body is repaired already, other members are checked here.
void append_text_member(std::string& out, std::string_view member) {
  text::append_json_string(out, text::repair_utf8(member), kEscapes);
}

}  // namespace

NativeHttpResponse failure_response(std::string error) {
  NativeHttpResponse response;
  response.error = std::move(error);
  return response;
}

std::string encode_response(const NativeHttpResponse& response) {
  bool ok = response.status >= 200 && response.status <= 299;
  std::string out;
  out.reserve(response.body.size() + response.body.size() / 16 + 256);
  out += ok ? R"({"ok":true,"status":)" : R"({"ok":false,"status":)";
  out += std::to_string(response.status);
  out += R"(,"statusText":)";
  append_text_member(out, response.status_text);
  out += R"(,"headers":{)";
  bool first = true;
  for (const auto& [name, value] : response.headers) {
    if (!first) out += ',';
    first = false;
    append_text_member(out, name);
    out += ':';
    append_text_member(out, value);
  }
  out += R"(},"body":)";
  text::append_json_string(out, response.body, kEscapes);
  if (response.error) {
    out += R"(,"error":)";
    append_text_member(out, *response.error);
  }
  out += '}';
  return out;
}

}  // namespace korvane::bridge
