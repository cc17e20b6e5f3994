#pragma once
// Percent-decoding for request paths.
#include <string>
#include <string_view>

namespace korvane::host {

// Each "%" followed by two hexadecimal digits becomes that byte; any other "%" stays.
std::string percent_decode(std::string_view text);

}  // namespace korvane::host
