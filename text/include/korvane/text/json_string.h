// Text as a JSON string literal.
#pragma once

#include <string>
#include <string_view>

namespace korvane::text {

// How U+0008 and U+000C are written: "\b" and "\f", or "\u0008" and "\u000c". Both are the
// same JSON value; the bridge's results use the first, the host's replies the second.
enum class BackspaceFormFeed { short_escapes, unicode_escapes };

// Appends `utf8`, which must be valid UTF-8, as a JSON string, quotes included. Escaped are
// '"', '\\', and U+0000 to U+001F: "\n", "\r", "\t", backspace and form feed as `style` says,
// the others as "\u00xx" (lower-case hex). Everything else, '/', U+007F, U+2028 and U+2029
// included, is copied as it is.
void append_json_string(std::string& out, std::string_view utf8, BackspaceFormFeed style);

// `bytes` as a JSON string, quotes included, with invalid UTF-8 repaired first (repair_utf8).
std::string json_string(std::string_view bytes, BackspaceFormFeed style);

}  // namespace korvane::text
