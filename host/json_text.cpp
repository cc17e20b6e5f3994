/*
 * Escapes byte by byte after repairing the text as UTF-8, so the bytes of multi-byte characters
 * can be copied through unchanged.
 */
#include "json_text.h"

#include "korvane/text/utf8.h"

namespace korvane::host {

std::string json_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string valid = korvane::text::repair_utf8(text);
  std::string out = "\"";
  for (unsigned char c : valid) {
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
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace korvane::host
