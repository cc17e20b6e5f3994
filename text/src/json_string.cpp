#include "korvane/text/json_string.h"

#include "korvane/text/utf8.h"

namespace korvane::text {
namespace {

// The letter of the two-character escape for `c`, or 0 for the "\u00xx" form.
char short_escape(unsigned char c, BackspaceFormFeed style) {
  const bool short_b_f = style == BackspaceFormFeed::short_escapes;
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\b':
      return short_b_f ? 'b' : 0;
    case '\f':
      return short_b_f ? 'f' : 0;
    default:
      return 0;
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view utf8, BackspaceFormFeed style) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += '"';
  // Runs of bytes that need no escape are copied whole: response bodies can be large.
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(utf8, plain_from, i - plain_from);
    plain_from = i + 1;
    out += '\\';
    if (const char letter = short_escape(c, style)) {
      out += letter;
    } else {
      out += "u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out.append(utf8, plain_from, utf8.size() - plain_from);
  out += '"';
}

std::string json_string(std::string_view bytes, BackspaceFormFeed style) {
  std::string out;
  append_json_string(out, repair_utf8(bytes), style);
  return out;
}

}  // namespace korvane::text
