// Which proxy, if any, a request goes through: the proxy variables of the environment, read
// at every call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::bridge {

// The value of an environment variable, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

EnvLookup process_environment();

// The proxy URL for a request to `scheme`://`host` (host as in a URL: lower case, IPv6 in
// brackets), or nullopt to connect directly.
//  https: HTTPS_PROXY, else ALL_PROXY.  http: HTTP_PROXY (ignored when REQUEST_METHOD is set,
//  as in a CGI program, where it could come from a request header), else ALL_PROXY.
//  Hosts matched by NO_PROXY go directly. Each upper-case variable is read before its
//  lower-case form; an empty value counts as not set.
std::optional<std::string> select_proxy(std::string_view scheme, std::string_view host,
                                        const EnvLookup& env);

// NO_PROXY matching: "*" matches every host; an IP address or CIDR range matches addresses;
// a name matches itself and its subdomains (a leading "." or "*." is ignored); ports are ignored.
bool no_proxy_matches(std::string_view no_proxy, std::string_view host);

}  // namespace korvane::bridge
