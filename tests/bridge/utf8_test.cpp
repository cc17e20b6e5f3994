#include "utf8.h"

#include <gtest/gtest.h>

namespace korvane::bridge {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Utf8Case {
  std::string bytes;
  std::string text;
};

class Utf8Repair : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, OneReplacementPerMaximalInvalidSubsequence) {
  std::string bytes = GetParam().bytes;
  repair_utf8(bytes);
  EXPECT_EQ(bytes, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Repair,
    ::testing::Values(Utf8Case{"", ""}, Utf8Case{"plain ascii", "plain ascii"},
                      Utf8Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      Utf8Case{std::string("a\0b", 3), std::string("a\0b", 3)},
                      Utf8Case{"\xFF\xFE", R + R},     // two lone invalid bytes
                      Utf8Case{"caf\xE9", "caf" + R},  // ISO-8859-1 e-acute
                      Utf8Case{"\xE9t\xE9", R + "t" + R},
                      Utf8Case{"\xE2\x82", R},  // truncated three-byte sequence: one
                      Utf8Case{"\xE2\x82x", R + "x"},
                      Utf8Case{"\xF0\x9F\x98", R},  // truncated four-byte sequence: one
                      Utf8Case{"\xF0\x9F\x98"
                               "a\xF0\x9F",
                               R + "a" + R},
                      Utf8Case{"\x80\x80", R + R},          // stray continuation bytes: one each
                      Utf8Case{"\xC0\xAF", R + R},          // overlong: C0 never starts a sequence
                      Utf8Case{"\xE0\x80\xAF", R + R + R},  // overlong three-byte form
                      Utf8Case{"\xED\xA0\x80", R + R + R},  // encoded surrogate
                      Utf8Case{"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
                      Utf8Case{"\xF5\x80", R + R}, Utf8Case{"\xC3", R},
                      Utf8Case{"ok\xC3", "ok" + R},
                      Utf8Case{"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", R + R + R + R + "A"},
                      // the Unicode Standard's own example of maximal subparts
                      Utf8Case{"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                               "a" + R + R + R + "b" + R + "c" + R + R + "d"}));

}  // namespace
}  // namespace korvane::bridge
