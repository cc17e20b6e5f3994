#include "proxy.h"

#include <arpa/inet.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "header_rules.h"

namespace korvane::bridge {
namespace {

std::optional<std::string> read_pair(const EnvLookup& env, const char* upper, const char* lower) {
  for (const char* name : {upper, lower}) {
    auto value = env(name);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct Address {
  int family = 0;
  std::array<unsigned char, 16> bytes{};
  int bits() const { return family == AF_INET ? 32 : 128; }
};

std::optional<Address> parse_address(std::string_view text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  std::string copy(text);
  Address address;
  if (inet_pton(AF_INET, copy.c_str(), address.bytes.data()) == 1) {
    address.family = AF_INET;
    return address;
  }
  if (inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) {
    address.family = AF_INET6;
    return address;
  }
  return std::nullopt;
}

bool prefix_matches(const Address& network, int prefix, const Address& host) {
  if (network.family != host.family || prefix < 0 || prefix > network.bits()) return false;
  for (int bit = 0; bit < prefix; ++bit) {
    int mask = 0x80 >> (bit % 8);
    if ((network.bytes[bit / 8] & mask) != (host.bytes[bit / 8] & mask)) return false;
  }
  return true;
}

// An entry's host part: "[v6]:port" -> "v6", "name:port" -> "name"; a bare IPv6 address stays.
std::string_view entry_host(std::string_view entry) {
  if (entry.front() == '[') {
    auto close = entry.find(']');
    return close == std::string_view::npos ? entry : entry.substr(1, close - 1);
  }
  auto colon = entry.find(':');
  if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
    return entry.substr(0, colon);
  }
  return entry;
}

bool entry_matches(std::string_view entry, std::string_view host,
                   const std::optional<Address>& host_address) {
  if (entry == "*") return true;
  auto slash = entry.find('/');
  if (slash != std::string_view::npos) {
    auto network = parse_address(entry.substr(0, slash));
    std::string prefix_text(entry.substr(slash + 1));
    char* end = nullptr;
    long prefix = std::strtol(prefix_text.c_str(), &end, 10);
    return network && host_address && !prefix_text.empty() && *end == '\0' &&
           prefix_matches(*network, static_cast<int>(prefix), *host_address);
  }
  std::string_view name = entry_host(entry);
  if (auto address = parse_address(name)) {
    return host_address && prefix_matches(*address, address->bits(), *host_address);
  }
  if (name.substr(0, 2) == "*.") name.remove_prefix(2);
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  if (name.empty()) return false;
  std::string lower = lower_ascii(name);
  if (host == lower) return true;
  return host.size() > lower.size() && host.substr(host.size() - lower.size()) == lower &&
         host[host.size() - lower.size() - 1] == '.';
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

bool no_proxy_matches(std::string_view no_proxy, std::string_view host) {
  auto host_address = parse_address(host);
  while (!no_proxy.empty()) {
    auto comma = no_proxy.find(',');
    std::string_view entry = trim(no_proxy.substr(0, comma));
    no_proxy = comma == std::string_view::npos ? std::string_view{} : no_proxy.substr(comma + 1);
    if (!entry.empty() && entry_matches(entry, host, host_address)) return true;
  }
  return false;
}

std::optional<std::string> select_proxy(std::string_view scheme, std::string_view host,
                                        const EnvLookup& env) {
  std::optional<std::string> proxy;
  if (scheme == "https") {
    proxy = read_pair(env, "HTTPS_PROXY", "https_proxy");
  } else if (scheme == "http" && !env("REQUEST_METHOD")) {
    proxy = read_pair(env, "HTTP_PROXY", "http_proxy");
  }
  if (!proxy) proxy = read_pair(env, "ALL_PROXY", "all_proxy");
  if (!proxy) return std::nullopt;
  if (auto no_proxy = read_pair(env, "NO_PROXY", "no_proxy");
      no_proxy && no_proxy_matches(*no_proxy, host)) {
    return std::nullopt;
  }
  return proxy;
}

}  // namespace korvane::bridge
