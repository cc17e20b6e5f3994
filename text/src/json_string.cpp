#include "korvane/text/json_string.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "korvane/text/utf8.h"

namespace korvane::text {
namespace {

// The letter of the two-character escape for `c`, or 0 for the "\u00xx" form.
char short_escape(unsigned char c, BackspaceFormFeed style) {
  const bool short_b_f = style == BackspaceFormFeed::short_escapes;
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\b':
      return short_b_f ? 'b' : 0;
    case '\f':
      return short_b_f ? 'f' : 0;
    default:
      return 0;
  }
}

void append_escape(std::string& out, unsigned char c, BackspaceFormFeed style) {
  constexpr std::string_view kHex = "0123456789abcdef";
  out += '\\';
  if (const char letter = short_escape(c, style)) {
    out += letter;
  } else {
    out += "u00";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
}

// Eight bytes at once: true when all are ASCII that JSON takes as it is (bodies are mostly such
// text, and a byte at a time is most of the cost of a large one).
bool plain_word(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  // A high bit in (v - n) & ~v marks a byte of v below n (exact for "any byte", for n <= 0x80).
  auto any_below = [](std::uint64_t v, std::uint64_t n) { return (v - kOnes * n) & ~v & kHighs; };
  return ((word & kHighs) | any_below(word, 0x20) | any_below(word ^ (kOnes * '"'), 1) |
          any_below(word ^ (kOnes * '\\'), 1)) == 0;
}

}  // namespace

std::size_t JsonStringPieces::join_held(std::string& out, std::string_view bytes) {
  char joined[4];
  const std::size_t held = held_size_;
  const std::size_t taken = std::min(bytes.size(), sizeof joined - held);
  std::memcpy(joined, held_, held);
  std::memcpy(joined + held, bytes.data(), taken);
  const std::string_view sequence_bytes(joined, held + taken);
  const Utf8Sequence sequence = utf8_sequence_at(sequence_bytes, 0);
  if (sequence.truncated) {  // still unfinished: this piece was too short to tell
    std::memcpy(held_, joined, sequence_bytes.size());
    held_size_ = sequence_bytes.size();
    return taken;
  }
  held_size_ = 0;
  // The held bytes began a sequence, so what ends it (well-formed or not) lies in `bytes`.
  if (sequence.length > 0) {
    out.append(joined, sequence.length);
    return sequence.length - held;
  }
  out += kReplacementCharacter;
  return sequence.invalid - held;
}

void JsonStringPieces::append(std::string& out, std::string_view bytes) {
  std::size_t at = held_size_ > 0 ? join_held(out, bytes) : 0;
  // Runs of bytes that need no escape or repair are copied whole.
  std::size_t plain_from = at;
  auto flush = [&] { out.append(bytes, plain_from, at - plain_from); };
  while (at < bytes.size()) {
    while (at + 8 <= bytes.size() && plain_word(bytes.data() + at)) at += 8;
    if (at == bytes.size()) break;
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80) {
      if (c >= 0x20 && c != '"' && c != '\\') {
        ++at;
        continue;
      }
      flush();
      append_escape(out, c, style_);
      plain_from = ++at;
      continue;
    }
    const Utf8Sequence sequence = utf8_sequence_at(bytes, at);
    if (sequence.length > 0) {
      at += sequence.length;
      continue;
    }
    flush();
    if (sequence.truncated) {
      held_size_ = bytes.size() - at;
      std::memcpy(held_, bytes.data() + at, held_size_);
      return;
    }
    out += kReplacementCharacter;
    plain_from = at += sequence.invalid;
  }
  flush();
}

void JsonStringPieces::finish(std::string& out) {
  if (held_size_ > 0) out += kReplacementCharacter;
  held_size_ = 0;
}

void append_json_string(std::string& out, std::string_view bytes, BackspaceFormFeed style) {
  JsonStringPieces pieces(style);
  out += '"';
  pieces.append(out, bytes);
  pieces.finish(out);
  out += '"';
}

std::string json_string(std::string_view bytes, BackspaceFormFeed style) {
  std::string out;
  append_json_string(out, bytes, style);
  return out;
}

}  // namespace korvane::text
