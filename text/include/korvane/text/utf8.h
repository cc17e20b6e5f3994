// Text from bytes: UTF-8 with every maximal invalid subpart replaced by one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace korvane::text {

// Repairs `bytes` in place; well-formed input is left untouched (no copy).
void repair_utf8_in_place(std::string& bytes);

// A repaired copy of `bytes`.
[[nodiscard]] std::string repair_utf8(std::string_view bytes);

}  // namespace korvane::text
