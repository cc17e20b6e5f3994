// Percent-decoding of URL parts.
#include "korvane/text/percent_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace korvane::text {
namespace {

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"%2D%2d", "--"},
      {"a%20b", "a b"},
      {"%41", "A"},  // an escape that ends the text
      {"pa%3Ass", "pa:ss"},
      {"a+b", "a+b"},  // "+" is no space here
      {"%", "%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%g4", "%g4"},
      {"100%", "100%"},
      {"%%41", "%A"},
      {"%2541", "%41"},  // decoded once only
      {"%00x", std::string("\0x", 2)},
      {"%FF", "\xFF"},
      {"p%C3%A9", "p\xC3\xA9"},
      {"%C3", "\xC3"},  // invalid UTF-8 is left to the caller
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(PercentDecode, ReadsNothingBeyondTheView) {
  // Callers pass parts of a longer URL: "%4" at the end of a part stays, whatever follows.
  const std::string url = "a%4142";
  EXPECT_EQ(percent_decode(std::string_view(url).substr(0, 3)), "a%4");
  EXPECT_EQ(percent_decode(std::string_view(url).substr(0, 4)), "aA");
}

TEST(HexDigitValue, BothCasesAndNothingAround) {
  const std::pair<char, int> cases[] = {
      {'0', 0},   {'9', 9},  {'a', 10}, {'f', 15},    {'A', 10},    {'F', 15},
      {'/', -1},  {':', -1}, {'`', -1}, {'g', -1},    {'@', -1},    {'G', -1},
      {'\0', -1}, {' ', -1}, {'x', -1}, {'\xFF', -1}, {'\xB0', -1},
  };
  for (const auto& [c, value] : cases) EXPECT_EQ(hex_digit_value(c), value) << static_cast<int>(c);
}

}  // namespace
}  // namespace korvane::text
