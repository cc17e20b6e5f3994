#include "method.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace korvane::bridge {
namespace {

// The only non-ASCII code points whose full upper-case mapping is pure ASCII. Every other
// non-ASCII code point upper-cases to non-ASCII text, which can match no method name.
constexpr std::array<std::pair<char32_t, std::string_view>, 10> kAsciiUpperOfNonAscii{{
    {U'\u00DF', "SS"},
    {U'\u0131', "I"},
    {U'\u017F', "S"},
    {U'\uFB00', "FF"},
    {U'\uFB01', "FI"},
    {U'\uFB02', "FL"},
    {U'\uFB03', "FFI"},
    {U'\uFB04', "FFL"},
    {U'\uFB05', "ST"},
    {U'\uFB06', "ST"},
}};

// Next code point of the text (well-formed UTF-8, as the decoded JSON guarantees); nullopt
// on a malformed sequence, which then matches no method.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  auto byte = static_cast<std::uint8_t>(text[at]);
  int extra = byte < 0x80 ? 0 : byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
  if (extra < 0 || text.size() - at <= static_cast<std::size_t>(extra)) return std::nullopt;
  char32_t cp = extra == 0 ? byte : byte & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    auto cont = static_cast<std::uint8_t>(text[at + i]);
    if ((cont & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (cont & 0x3F);
  }
  at += extra + 1;
  return cp;
}

// The upper-cased text when it is pure ASCII; nullopt otherwise (then no method can match).
std::optional<std::string> ascii_upper(std::string_view text) {
  std::string upper;
  std::size_t at = 0;
  while (at < text.size()) {
    auto cp = next_code_point(text, at);
    if (!cp) return std::nullopt;
    if (*cp < 0x80) {
      char c = static_cast<char>(*cp);
      upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      continue;
    }
    bool mapped = false;
    for (const auto& [from, to] : kAsciiUpperOfNonAscii) {
      if (from == *cp) {
        upper += to;
        mapped = true;
        break;
      }
    }
    if (!mapped) return std::nullopt;
  }
  return upper;
}

}  // namespace

Method map_method(std::string_view text) {
  auto upper = ascii_upper(text);
  if (!upper) return Method::Get;
  if (*upper == "POST") return Method::Post;
  if (*upper == "PUT") return Method::Put;
  if (*upper == "PATCH") return Method::Patch;
  if (*upper == "DELETE") return Method::Delete;
  if (*upper == "HEAD") return Method::Head;
  return Method::Get;
}

std::string_view method_name(Method method) {
  switch (method) {
    case Method::Post:
      return "POST";
    case Method::Put:
      return "PUT";
    case Method::Patch:
      return "PATCH";
    case Method::Delete:
      return "DELETE";
    case Method::Head:
      return "HEAD";
    case Method::Get:
      break;
  }
  return "GET";
}

}  // namespace korvane::bridge
