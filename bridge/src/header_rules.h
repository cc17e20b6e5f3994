// What may be sent as a request header, and what of a response's header lines is kept.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::bridge {

// A non-empty HTTP token (letters, digits and !#$%&'*+-.^_`|~).
bool is_header_name(std::string_view name);

// Any bytes but 0x00-0x08, 0x0A-0x1F and 0x7F (tab and bytes from 0x80 up are fine).
bool is_header_value(std::string_view value);

// Names a page can never set, because they would change the framing or routing of the request
// (host, content-length, transfer-encoding, connection, keep-alive, te, trailer, upgrade, expect,
// proxy-*); any case.
bool is_forbidden_request_header(std::string_view name);

// Index of the first member whose name or value breaks the rules above, if any.
std::optional<std::size_t> first_invalid_header(
    const std::vector<std::pair<std::string, std::string>>& headers);

std::string lower_ascii(std::string_view text);

// The response's header map: lower-case names, one value per name, the last acceptable line
// of each name winning. Lines whose value holds a byte other than tab and 0x20-0x7E are skipped.
class ResponseHeaderMap {
 public:
  // One raw header line as received ("Name: value\r\n").
  void add_line(std::string_view line);
  void clear() { values_.clear(); }
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace korvane::bridge
