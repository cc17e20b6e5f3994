#include "header_rules.h"

#include <algorithm>
#include <cstdint>

namespace korvane::bridge {
namespace {

bool is_token_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_kept_response_byte(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); }

std::string_view trim_whitespace(std::string_view text) {
  auto is_ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_ws(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ws(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_header_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return is_token_char(static_cast<unsigned char>(c));
  });
}

bool is_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

bool is_forbidden_request_header(std::string_view name) {
  constexpr std::string_view kForbidden[] = {"host",       "content-length", "transfer-encoding",
                                             "connection", "keep-alive",     "te",
                                             "trailer",    "upgrade",        "expect"};
  std::string lower = lower_ascii(name);
  return lower.starts_with("proxy-") ||
         std::find(std::begin(kForbidden), std::end(kForbidden), lower) != std::end(kForbidden);
}

std::optional<std::size_t> first_invalid_header(
    const std::vector<std::pair<std::string, std::string>>& headers) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const auto& [name, value] = headers[i];
    if (!is_header_name(name) || !is_header_value(value) || is_forbidden_request_header(name)) {
      return i;
    }
  }
  return std::nullopt;
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void ResponseHeaderMap::add_line(std::string_view line) {
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  std::string_view name = line.substr(0, colon);
  // A name that is no token (or a folded continuation line) cannot be a header of its own.
  if (!is_header_name(name)) return;
  std::string_view value = trim_whitespace(line.substr(colon + 1));
  if (!std::all_of(value.begin(), value.end(),
                   [](char c) { return is_kept_response_byte(static_cast<unsigned char>(c)); })) {
    return;
  }
  values_[lower_ascii(name)] = std::string(value);
}

}  // namespace korvane::bridge
