#pragma once
// Writing a text as a JSON string literal.
#include <string>
#include <string_view>

namespace korvane::host {

// `text` as a JSON string, quotes included; invalid UTF-8 becomes U+FFFD.
std::string json_string(std::string_view text);

}  // namespace korvane::host
