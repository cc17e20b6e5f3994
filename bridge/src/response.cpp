#include "response.h"

#include <array>

#include "korvane/text/utf8.h"

namespace korvane::bridge {
namespace {

void append_json_string(std::string& out, std::string_view text) {
  constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                      '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += '"';
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, plain_from, i - plain_from);
    plain_from = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text, plain_from, text.size() - plain_from);
  out += '"';
}

// JSON texts must be valid UTF-8; the body is repaired already, other members are checked here.
void append_text_member(std::string& out, std::string_view member) {
  append_json_string(out, text::repair_utf8(member));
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
  append_json_string(out, response.body);
  if (response.error) {
    out += R"(,"error":)";
    append_text_member(out, *response.error);
  }
  out += '}';
  return out;
}

}  // namespace korvane::bridge
