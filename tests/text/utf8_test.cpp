// UTF-8 repair, through both the in-place form and the copying one.
#include "korvane/text/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace korvane::text {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Utf8Case {
  std::string bytes;
  std::string text;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class RepairUtf8Cases : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(RepairUtf8Cases, OneReplacementPerMaximalInvalidSubpart) {
  const auto& [bytes, text] = GetParam();
  EXPECT_EQ(repair_utf8(bytes), text);
  std::string in_place = bytes;
  repair_utf8_in_place(in_place);
  EXPECT_EQ(in_place, text);
}

// Every case goes through both forms.
std::vector<Utf8Case> cases() {
  return {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xC3\xBC", "\xC3\xBC"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      // the first and last code points of each length, and those around the surrogates
      {"\xC2\x80", "\xC2\x80"},
      {"\xDF\xBF", "\xDF\xBF"},
      {"\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"\xEE\x80\x80", "\xEE\x80\x80"},
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"\xFF", R},
      {"\xFF\xFE", R + R},  // two lone invalid bytes
      {"a\x80z", "a" + R + "z"},
      {"\x80\x80", R + R},     // stray continuation bytes: one each
      {"caf\xE9", "caf" + R},  // ISO-8859-1 e-acute
      {"\xE9t\xE9", R + "t" + R},
      {"\xC0\x80", R + R},                  // overlong: C0 never starts a sequence
      {"\xC0\xAF", R + R},                  // overlong
      {"\xC1\xBF", R + R},                  // overlong
      {"\xE0\x80\x80", R + R + R},          // overlong three-byte form
      {"\xE0\x80\xAF", R + R + R},          // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", R + R + R + R},  // overlong four-byte form
      {"\xED\xA0\x80", R + R + R},          // encoded surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
      {"\xF5\x80", R + R},
      {"\xC3", R},
      {"ok\xC3", "ok" + R},
      {"\xE2\x82", R},  // truncated three-byte sequence: one
      {"\xE2\x82x", R + "x"},
      {"\xE2\x82\xC3\xBC", R + "\xC3\xBC"},
      {"\xF0\x9F\x98", R},  // truncated four-byte sequence: one
      {"\xF0\x9F\x98"
       "a",
       R + "a"},  // cut short before ASCII
      {"\xF0\x9F\x98"
       "a\xF0\x9F",
       R + "a" + R},
      {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", R + R + R + R + "A"},
      // the Unicode Standard's own example of maximal subparts
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, RepairUtf8Cases, ::testing::ValuesIn(cases()));

TEST(RepairUtf8, InPlaceKeepsTheBufferOfWellFormedText) {
  // Longer than any small-string buffer, so that a rebuilt string would live elsewhere.
  std::string text;
  for (int i = 0; i < 64; ++i) text += "caf\xC3\xA9 \xF0\x9F\x98\x80 ";
  const char* before = text.data();
  repair_utf8_in_place(text);
  EXPECT_EQ(text.data(), before);
}

}  // namespace
}  // namespace korvane::text
