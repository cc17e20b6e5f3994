#include "redirect_policy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "header_rules.h"

namespace korvane::bridge {
namespace {

AddressClass classify_ipv4(const std::array<std::uint8_t, 4>& a) {
  if (a[0] == 127) return AddressClass::Loopback;
  // Carrier-grade NAT (100.64/10) and the benchmarking range (198.18/15) are no public
  // internet either: both may hold a provider's or a lab's own machines.
  bool is_private = a[0] == 0 || a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
                    (a[0] == 192 && a[1] == 168) || (a[0] == 169 && a[1] == 254) ||
                    (a[0] == 100 && (a[1] & 0xC0) == 64) || (a[0] == 198 && (a[1] & 0xFE) == 18);
  return is_private ? AddressClass::Private : AddressClass::Public;
}

AddressClass classify_ipv6(const std::array<std::uint8_t, 16>& a) {
  bool zero_prefix = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; });
  if (zero_prefix && a[10] == 0xFF && a[11] == 0xFF)
    return classify_ipv4({a[12], a[13], a[14], a[15]});
  bool zero_until_last =
      zero_prefix && a[10] == 0 && a[11] == 0 && a[12] == 0 && a[13] == 0 && a[14] == 0;
  if (zero_until_last && a[15] == 1) return AddressClass::Loopback;
  if (zero_until_last && a[15] == 0) return AddressClass::Private;
  bool unique_local = (a[0] & 0xFE) == 0xFC;
  bool link_local = a[0] == 0xFE && (a[1] & 0xC0) == 0x80;
  return unique_local || link_local ? AddressClass::Private : AddressClass::Public;
}

std::optional<AddressClass> classify_literal(std::string_view text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  const std::string address(text);
  std::array<std::uint8_t, 4> v4{};
  if (::inet_pton(AF_INET, address.c_str(), v4.data()) == 1) return classify_ipv4(v4);
  std::array<std::uint8_t, 16> v6{};
  if (::inet_pton(AF_INET6, address.c_str(), v6.data()) == 1) return classify_ipv6(v6);
  return std::nullopt;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The headers that describe a body, dropped with it.
bool is_body_header(std::string_view lower_name) {
  return lower_name == "content-type" || lower_name == "content-encoding" ||
         lower_name == "content-language" || lower_name == "content-location";
}

}  // namespace

AddressClass classify_address(std::string_view address) {
  return classify_literal(address).value_or(AddressClass::Public);
}

AddressClass classify_host(std::string_view host) {
  if (auto literal = classify_literal(host)) return *literal;
  return lower_ascii(host) == "localhost" ? AddressClass::Loopback : AddressClass::Public;
}

bool same_origin(const RequestUrl& a, const RequestUrl& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

bool address_allowed(bool same_origin, AddressClass previous, AddressClass next) {
  if (next == AddressClass::Public) return true;
  return same_origin ? previous != AddressClass::Public : previous == AddressClass::Loopback;
}

bool is_credential_header(std::string_view name) {
  std::string lower = lower_ascii(name);
  return lower == "authorization" || lower == "cookie" || lower == "api-key" ||
         ends_with(lower, "-key") || ends_with(lower, "-token") || ends_with(lower, "-secret");
}

std::optional<Hop> next_hop(const Hop& current, int status, const RequestUrl& from,
                            const RequestUrl& to) {
  Hop next = current;
  bool to_get = ((status == 301 || status == 302) && current.method == Method::Post) ||
                (status == 303 && current.method != Method::Head);
  if (to_get) {
    next.method = Method::Get;
    next.send_body = false;
    std::erase_if(next.headers,
                  [](const auto& header) { return is_body_header(lower_ascii(header.first)); });
  }
  if (same_origin(from, to)) return next;

  bool downgrade = from.scheme == "https" && to.scheme == "http";
  bool safe = !next.send_body && (next.method == Method::Get || next.method == Method::Head);
  if (downgrade || !safe) return std::nullopt;
  std::erase_if(next.headers,
                [](const auto& header) { return is_credential_header(header.first); });
  next.send_user_credentials = false;
  return next;
}

}  // namespace korvane::bridge
