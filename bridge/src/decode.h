// Decoding of the command argument {"request": NativeHttpRequest}.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "request.h"

namespace korvane::bridge {

// The decoded record, or the rejection text for the page (names the key and the command).
std::variant<NativeHttpRequest, std::string> decode_request(std::string_view args_json);

}  // namespace korvane::bridge
