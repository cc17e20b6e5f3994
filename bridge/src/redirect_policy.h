// Which redirects a call follows, and what the next request keeps. Pure decisions: the loop in
// execute.cpp carries them out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "method.h"
#include "request_url.h"

namespace korvane::bridge {

// Where a connection ended up: this machine, a private network, or anywhere else.
enum class AddressClass { Loopback, Private, Public };

// An IP address as text (IPv4, IPv6 with or without brackets, IPv4-mapped IPv6).
// Loopback: 127.0.0.0/8, ::1. Private: 10/8, 172.16/12, 192.168/16, 169.254/16, fc00::/7,
// fe80::/10, 100.64/10, 198.18/15, 0.0.0.0/8 and :: (which reach this machine). Text that is no address is Public.
AddressClass classify_address(std::string_view address);

// For a URL's host when the connected address cannot be seen: IP literals by their address,
// "localhost" as loopback, every other name as public.
AddressClass classify_host(std::string_view host);

// Same scheme, host and port.
bool same_origin(const RequestUrl& a, const RequestUrl& b);

// Whether a hop may use a connection to `next` after the previous hop's went to `previous`:
// a hop to another origin from anywhere but loopback, and a same-origin hop from a public
// address (DNS rebinding), never reach loopback or a private network.
bool address_allowed(bool same_origin, AddressClass previous, AddressClass next);

// True for the headers that carry credentials: authorization, cookie, api-key and every name
// ending in -key, -token or -secret.
bool is_credential_header(std::string_view name);

// What one request of a call sends.
struct Hop {
  Method method = Method::Get;
  bool send_body = false;  // the call's body, when it has one
  std::vector<std::pair<std::string, std::string>> headers;
  bool send_user_credentials = false;  // Basic credentials from the first URL's user information
};

// The request after a `status` redirect from `from` to `to`, or nullopt when the hop is refused:
// 301/302 turn POST into GET and 303 every method but HEAD, without body or content type; a
// hop to another origin never goes from https to http, never carries a body or a method other
// than GET or HEAD, and drops the credentials.
std::optional<Hop> next_hop(const Hop& current, int status, const RequestUrl& from,
                            const RequestUrl& to);

}  // namespace korvane::bridge
