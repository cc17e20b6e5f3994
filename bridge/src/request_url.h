// The request URL: parsed the way a browser parses it (leading and trailing blanks and control
// characters trimmed, tabs and line breaks dropped, backslashes as slashes, unsafe bytes
// percent-encoded), with the user information taken out for the authorization header.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace korvane::bridge {

struct RequestUrl {
  std::string scheme;       // "http" or "https"
  std::string host;         // lower case; IPv6 addresses in brackets
  std::optional<int> port;  // absent for the scheme's default port
  std::string path_and_query;
  std::optional<std::string> username;  // percent-decoded; set when the URL had user information
  std::optional<std::string> password;

  // The URL as sent and as named in error texts: no user information, no fragment.
  std::string href() const;
};

struct UrlProblem {
  // A URL whose scheme is not http or https still parsed; it is named (without user
  // information) in the error text. Text that is no URL at all has no name.
  std::optional<std::string> parsed_url;
};

std::variant<RequestUrl, UrlProblem> parse_request_url(std::string_view text);

}  // namespace korvane::bridge
