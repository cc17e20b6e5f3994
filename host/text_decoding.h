#pragma once
// Percent-decoding and UTF-8 repair for request paths.
#include <string>
#include <string_view>

namespace korvane::host {

// Each "%" followed by two hexadecimal digits becomes that byte; any other "%" stays.
std::string percent_decode(std::string_view text);

// `bytes` read as UTF-8, with every maximal invalid subpart replaced by U+FFFD.
std::string repair_utf8(std::string_view bytes);

}  // namespace korvane::host
