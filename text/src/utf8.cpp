#include "korvane/text/utf8.h"

#include <cstdint>

namespace korvane::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `at`, or 0 with `invalid` set to the length of the
// maximal subpart to replace (the bytes that could start a valid sequence, at least one).
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& invalid) {
  auto byte = static_cast<std::uint8_t>(bytes[at]);
  if (byte < 0x80) return 1;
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
    invalid = 1;
    return 0;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (at + i >= bytes.size()) {
      invalid = i;
      return 0;
    }
    auto next = static_cast<std::uint8_t>(bytes[at + i]);
    if (next < lower || next > upper) {
      invalid = i;
      return 0;
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return needed + 1;
}

}  // namespace

void repair_utf8_in_place(std::string& bytes) {
  std::size_t at = 0;
  std::size_t invalid = 0;
  while (at < bytes.size()) {
    std::size_t length = sequence_length(bytes, at, invalid);
    if (length == 0) break;
    at += length;
  }
  if (at == bytes.size()) return;

  std::string repaired;
  repaired.reserve(bytes.size() + bytes.size() / 8);
  repaired.append(bytes, 0, at);
  while (at < bytes.size()) {
    std::size_t length = sequence_length(bytes, at, invalid);
    if (length == 0) {
      repaired += kReplacement;
      at += invalid;
    } else {
      repaired.append(bytes, at, length);
      at += length;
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
