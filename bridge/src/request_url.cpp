#include "request_url.h"

#include <algorithm>
#include <cstdint>

#include "header_rules.h"
#include "korvane/text/percent_decode.h"

namespace korvane::bridge {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Browsers drop leading and trailing C0 controls and spaces, and every tab and line break.
std::string strip_url_text(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

void append_encoded(std::string& out, std::string_view part, bool query) {
  for (char c : part) {
    auto byte = static_cast<unsigned char>(c);
    bool encode = byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' ||
                  (query ? c == '\'' : (c == '`' || c == '{' || c == '}'));
    if (encode) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
}

bool is_forbidden_host_byte(unsigned char c) {
  return c <= 0x20 || c == 0x7F ||
         std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos;
}

// Takes the user information off an authority ("user:pass@host:port"); returns the rest.
std::string_view split_userinfo(std::string_view authority, std::optional<std::string>& username,
                                std::optional<std::string>& password) {
  auto at = authority.rfind('@');
  if (at == std::string_view::npos) return authority;
  std::string_view userinfo = authority.substr(0, at);
  auto colon = userinfo.find(':');
  username = text::percent_decode(userinfo.substr(0, colon));
  if (colon != std::string_view::npos) password = text::percent_decode(userinfo.substr(colon + 1));
  return authority.substr(at + 1);
}

// The text named in the error for a URL of another scheme: its user information removed.
std::string name_without_userinfo(const std::string& scheme, std::string_view rest) {
  if (rest.substr(0, 2) != "//") return scheme + ":" + std::string(rest);
  std::string_view after = rest.substr(2);
  auto end = std::min(after.find_first_of("/?#"), after.size());
  std::optional<std::string> user;
  std::optional<std::string> pass;
  std::string_view host = split_userinfo(after.substr(0, end), user, pass);
  return scheme + "://" + std::string(host) + std::string(after.substr(end));
}

bool parse_host(std::string_view raw, std::string& host) {
  if (raw.empty()) return false;
  if (raw.front() == '[') {
    if (raw.size() < 3 || raw.back() != ']') return false;
    for (char c : raw.substr(1, raw.size() - 2)) {
      if (!(is_digit(c) || text::hex_digit_value(c) >= 0 || c == ':' || c == '.')) return false;
    }
    host = lower_ascii(raw);
    return true;
  }
  std::string decoded = text::percent_decode(raw);
  if (decoded.empty()) return false;
  if (std::any_of(decoded.begin(), decoded.end(),
                  [](char c) { return is_forbidden_host_byte(static_cast<unsigned char>(c)); })) {
    return false;
  }
  host = lower_ascii(decoded);  // non-ASCII names are left to the resolver (IDNA)
  return true;
}

bool parse_port(std::string_view raw, int default_port, std::optional<int>& port) {
  if (raw.empty()) return true;
  if (!std::all_of(raw.begin(), raw.end(), is_digit)) return false;
  long value = 0;
  for (char c : raw) {
    value = value * 10 + (c - '0');
    if (value > 65535) return false;
  }
  if (value != default_port) port = static_cast<int>(value);
  return true;
}

}  // namespace

std::string RequestUrl::href() const {
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  out += path_and_query;
  return out;
}

std::variant<RequestUrl, UrlProblem> parse_request_url(std::string_view text) {
  std::string input = strip_url_text(text);
  auto colon = input.find(':');
  if (colon == std::string::npos || colon == 0 || !is_alpha(input[0])) return UrlProblem{};
  for (std::size_t i = 1; i < colon; ++i) {
    char c = input[i];
    if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) return UrlProblem{};
  }
  RequestUrl url;
  url.scheme = lower_ascii(std::string_view(input).substr(0, colon));
  std::string rest = input.substr(colon + 1);
  if (url.scheme != "http" && url.scheme != "https") {
    return UrlProblem{name_without_userinfo(url.scheme, rest)};
  }

  // Backslashes count as slashes before the query, and any run of slashes starts the authority.
  auto query_or_fragment = std::min(rest.find_first_of("?#"), rest.size());
  std::replace(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(query_or_fragment), '\\',
               '/');
  std::string_view remaining(rest);
  while (!remaining.empty() && remaining.front() == '/') remaining.remove_prefix(1);

  auto authority_end = std::min(remaining.find_first_of("/?#"), remaining.size());
  std::string_view hostport =
      split_userinfo(remaining.substr(0, authority_end), url.username, url.password);
  if (hostport.empty()) return UrlProblem{};
  std::string_view raw_host = hostport;
  std::string_view raw_port;
  bool bracketed = hostport.front() == '[';
  auto port_colon = bracketed ? hostport.find("]:") : hostport.rfind(':');
  if (port_colon != std::string_view::npos) {
    auto split = bracketed ? port_colon + 1 : port_colon;
    raw_host = hostport.substr(0, split);
    raw_port = hostport.substr(split + 1);
  }
  if (!parse_host(raw_host, url.host)) return UrlProblem{};
  if (!parse_port(raw_port, url.scheme == "https" ? 443 : 80, url.port)) return UrlProblem{};

  std::string_view target = remaining.substr(authority_end);
  target = target.substr(0, std::min(target.find('#'), target.size()));  // fragments stay local
  auto question = std::min(target.find('?'), target.size());
  std::string_view path = target.substr(0, question);
  if (path.empty()) url.path_and_query = "/";
  append_encoded(url.path_and_query, path, false);
  if (question < target.size()) {
    url.path_and_query += '?';
    append_encoded(url.path_and_query, target.substr(question + 1), true);
  }
  return url;
}

}  // namespace korvane::bridge
