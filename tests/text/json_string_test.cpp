// Text as a JSON string literal, in both ways of writing backspace and form feed.
#include "korvane/text/json_string.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

TEST(AppendJsonString, EachCharacterInLongPlainTextIsJudgedWhereverItStands) {
  // Plain ASCII is taken eight bytes at a time: any character at any place in such a run must
  // still be escaped or repaired.
  const std::string plain(19, 'p');
  for (int c = 0; c < 0x100; ++c) {
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = static_cast<char>(c);
      std::string out;
      append_json_string(out, text, kShort);
      const std::string expected =
          c < 0x80 ? text : plain.substr(0, at) + "\xEF\xBF\xBD" + plain.substr(at + 1);
      ASSERT_EQ(nlohmann::json::parse(out), expected) << c << " at " << at;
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

// Text that arrives in pieces reads as the same text arriving whole, wherever it is cut.
TEST(JsonStringPieces, PiecesWriteWhatTheWholeWrites) {
  const std::string texts[] = {
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 plain text \"quoted\"\n",
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",  // four-byte sequences side by side
      "bad \xFF\xFE \xC3( \xE2\x82( \xF0\x9F\x98( \xED\xA0\x80 end",
      "ends inside a sequence \xF0\x9F\x98",
      "ends inside a sequence \xE2",
      std::string("nul\0\x01\x1F\b\f\t\r", 10),
  };
  for (const std::string& text : texts) {
    std::string whole;
    append_json_string(whole, text, kShort);
    for (std::size_t size = 1; size <= 5; ++size) {
      std::string out = "\"";
      JsonStringPieces pieces(kShort);
      for (std::size_t at = 0; at < text.size(); at += size)
        pieces.append(out, std::string_view(text).substr(at, size));
      pieces.finish(out);
      out += '"';
      EXPECT_EQ(out, whole) << ::testing::PrintToString(text) << " in pieces of " << size;
    }
  }
}

TEST(JsonStringPieces, ASequenceSplitAcrossPiecesStaysOneCharacter) {
  struct Case {
    std::vector<std::string> pieces;
    std::string json;
  };
  const Case cases[] = {
      {{"\xE2", "\x82\xAC"}, "\"\xE2\x82\xAC\""},
      {{"\xF0", "\x9F", "", "\x98", "\x80!"}, "\"\xF0\x9F\x98\x80!\""},
      {{"a\xC3",
        "\xA9"
        "b"},
       "\"a\xC3\xA9"
       "b\""},
      // cut and then broken off: one replacement for the held bytes, the rest judged anew
      {{"\xE2\x82", "x"}, "\"\xEF\xBF\xBDx\""},
      {{"\xF0\x9F", "\x98\"", "\n"}, "\"\xEF\xBF\xBD\\\"\\n\""},
      {{"\xE2", "\xFF"}, "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      // never finished
      {{"x\xF0\x9F", "\x98"}, "\"x\xEF\xBF\xBD\""},
  };
  for (const auto& [texts, json] : cases) {
    std::string out = "\"";
    JsonStringPieces pieces(kShort);
    for (const auto& piece : texts) pieces.append(out, piece);
    pieces.finish(out);
    out += '"';
    EXPECT_EQ(out, json) << ::testing::PrintToString(texts);
  }
}

}  // namespace
}  // namespace korvane::text
