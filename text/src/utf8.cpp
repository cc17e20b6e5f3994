/*
 * Lead byte and second-byte range decide how a sequence is classified, and the repair rests on
 * that. A first scan stops at the first invalid subpart and leaves valid text alone; a second pass
 * then rebuilds from there. Both advance by a nonzero count, so they end.
 */
#include "korvane/text/utf8.h"

#include <cstdint>

namespace korvane::text {

Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at) {
  auto byte = static_cast<std::uint8_t>(bytes[at]);
  if (byte < 0x80) return {1};
  std::size_t needed = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed = 2;
    if (byte == 0xE0) lower = 0xA0;  // overlong
    if (byte == 0xED) upper = 0x9F;  // surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed = 3;
    if (byte == 0xF0) lower = 0x90;  // overlong
    if (byte == 0xF4) upper = 0x8F;  // beyond U+10FFFF
  } else {
    // Stray continuation bytes, C0, C1 and F5 to FF can't lead a sequence.
    return {0, 1};
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (at + i >= bytes.size()) return {0, i, true};
    auto next = static_cast<std::uint8_t>(bytes[at + i]);
    // The failing byte isn't counted, as it may start a sequence: E2 82 41 gives 2, and 41 is read
    // next.
    if (next < lower || next > upper) return {0, i};
    // Only the second byte has a narrowed range.
    lower = 0x80;
    upper = 0xBF;
  }
  return {needed + 1};
}

void repair_utf8_in_place(std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t length = utf8_sequence_at(bytes, at).length;
    if (length == 0) break;
    at += length;
  }
  if (at == bytes.size()) return;

  std::string repaired;
  // A lone invalid byte grows to three, so this is headroom, not a bound.
  repaired.reserve(bytes.size() + bytes.size() / 8);
  repaired.append(bytes, 0, at);
  while (at < bytes.size()) {
    Utf8Sequence sequence = utf8_sequence_at(bytes, at);
    if (sequence.length == 0) {
      repaired += kReplacementCharacter;
      at += sequence.invalid;
    } else {
      repaired.append(bytes, at, sequence.length);
      at += sequence.length;
    }
  }
  bytes = std::move(repaired);
}

std::string repair_utf8(std::string_view bytes) {
  std::string copy(bytes);
  repair_utf8_in_place(copy);
  return copy;
}

}  // namespace korvane::text
