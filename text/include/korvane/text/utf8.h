// Text from bytes: UTF-8 with every maximal invalid subpart replaced by one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace korvane::text {

// U+FFFD in UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// How the bytes at `at` (< bytes.size()) begin: a well-formed sequence of `length` bytes, or
// (length 0) an invalid subpart of `invalid` bytes, the maximal one unless `truncated`: the bytes
// end inside a sequence that more bytes could still complete.
struct Utf8Sequence {
  std::size_t length = 0;
  std::size_t invalid = 0;
  bool truncated = false;
};
Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at);

// Repairs `bytes` in place; well-formed input is left untouched (no copy).
void repair_utf8_in_place(std::string& bytes);

// A repaired copy of `bytes`.
[[nodiscard]] std::string repair_utf8(std::string_view bytes);

}  // namespace korvane::text
