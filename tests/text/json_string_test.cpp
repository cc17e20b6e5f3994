// Text as a JSON string literal, in both ways of writing backspace and form feed.
#include "korvane/text/json_string.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace korvane::text {
namespace {

constexpr auto kShort = BackspaceFormFeed::short_escapes;
constexpr auto kUnicode = BackspaceFormFeed::unicode_escapes;

struct JsonCase {
  std::string text;
  std::string with_short;    // JSON text with \b and \f
  std::string with_unicode;  // JSON text with \u0008 and \u000c
};

TEST(AppendJsonString, EscapesWhatJsonRequiresAndNothingElse) {
  const JsonCase cases[] = {
      {"", R"("")", R"("")"},
      {"plain", R"("plain")", R"("plain")"},
      {"quote\" back\\", R"("quote\" back\\")", R"("quote\" back\\")"},
      {"nl\n cr\r tab\t", R"("nl\n cr\r tab\t")", R"("nl\n cr\r tab\t")"},
      {"bs\b ff\f", R"("bs\b ff\f")", R"("bs\u0008 ff\u000c")"},
      {std::string("nul\0", 4), R"("nul\u0000")", R"("nul\u0000")"},
      {"\x01\x0B\x1B\x1F", R"("\u0001\u000b\u001b\u001f")", R"("\u0001\u000b\u001b\u001f")"},
      {"\"\"\n\n", R"("\"\"\n\n")", R"("\"\"\n\n")"},  // escapes side by side
      {"a\"b\\c", R"("a\"b\\c")", R"("a\"b\\c")"},     // plain runs between escapes
      // kept as they are: space, '/', DEL, non-ASCII, the line and paragraph separators
      {" / \x7F caf\xC3\xA9 \xE2\x80\xA8\xE2\x80\xA9",
       "\" / \x7F caf\xC3\xA9 \xE2\x80\xA8\xE2\x80\xA9\"",
       "\" / \x7F caf\xC3\xA9 \xE2\x80\xA8\xE2\x80\xA9\""},
  };
  for (const auto& [text, with_short, with_unicode] : cases) {
    std::string out;
    append_json_string(out, text, kShort);
    EXPECT_EQ(out, with_short);
    out.clear();
    append_json_string(out, text, kUnicode);
    EXPECT_EQ(out, with_unicode);
  }
}

TEST(AppendJsonString, AppendsToWhatIsThere) {
  std::string out = R"({"a":)";
  append_json_string(out, "x\ny", kShort);
  EXPECT_EQ(out, R"({"a":"x\ny")");
}

TEST(AppendJsonString, EveryAsciiCharacterReadsBackAsItself) {
  for (const auto style : {kShort, kUnicode}) {
    for (int c = 0; c < 0x80; ++c) {
      const std::string text(1, static_cast<char>(c));
      std::string out;
      append_json_string(out, text, style);
      EXPECT_EQ(nlohmann::json::parse(out), text) << c;
    }
  }
}

TEST(JsonString, RepairsInvalidUtf8ThenEscapes) {
  const JsonCase cases[] = {
      {"ok", R"("ok")", R"("ok")"},
      {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\"", "\"bad \xEF\xBF\xBD byte\""},
      {"\xC3\n\b", "\"\xEF\xBF\xBD\\n\\b\"", "\"\xEF\xBF\xBD\\n\\u0008\""},
      {"\xE2\x82\"", "\"\xEF\xBF\xBD\\\"\"", "\"\xEF\xBF\xBD\\\"\""},
  };
  for (const auto& [text, with_short, with_unicode] : cases) {
    EXPECT_EQ(json_string(text, kShort), with_short);
    EXPECT_EQ(json_string(text, kUnicode), with_unicode);
  }
}

}  // namespace
}  // namespace korvane::text
