// Text as a JSON string literal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::text {

// How U+0008 and U+000C are written: "\b" and "\f", or "\u0008" and "\u000c". Both are the
// same JSON value; the bridge's results use the first, the host's replies the second.
enum class BackspaceFormFeed { short_escapes, unicode_escapes };

// Appends `bytes` as a JSON string, quotes included, with invalid UTF-8 repaired as repair_utf8
// repairs it. Escaped are '"', '\\', and U+0000 to U+001F: "\n", "\r", "\t", backspace and form
// feed as `style` says, the others as "\u00xx" (lower-case hex). Everything else, '/', U+007F,
// U+2028 and U+2029 included, is copied as it is.
void append_json_string(std::string& out, std::string_view bytes, BackspaceFormFeed style);

// `bytes` as a JSON string, as append_json_string writes it.
std::string json_string(std::string_view bytes, BackspaceFormFeed style);

// A JSON string written as its bytes arrive (a response body), in one pass and with no copy of
// its own: each piece repaired and escaped as append_json_string does, a sequence split between
// two pieces joined first. The quotes are the caller's.
class JsonStringPieces {
 public:
  explicit JsonStringPieces(BackspaceFormFeed style) : style_(style) {}

  void append(std::string& out, std::string_view bytes);
  // The bytes of a sequence the last piece left unfinished become U+FFFD.
  void finish(std::string& out);

 private:
  // Completes the held sequence with the first bytes of `bytes`; how many of them it used.
  std::size_t join_held(std::string& out, std::string_view bytes);

  BackspaceFormFeed style_;
  char held_[3] = {};
  std::size_t held_size_ = 0;
};

}  // namespace korvane::text
