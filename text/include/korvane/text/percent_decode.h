// Percent-decoding of URL parts: request paths, user information, host names.
#pragma once

#include <string>
#include <string_view>

namespace korvane::text {

// Each "%" followed by two hexadecimal digits (either case) becomes that byte, decoded once;
// any other "%" stays, and so does "+". The result may hold any byte, NUL and invalid UTF-8
// included.
std::string percent_decode(std::string_view text);

// The value of a hexadecimal digit (either case), or -1.
int hex_digit_value(char c);

}  // namespace korvane::text
