// Percent-decoding and UTF-8 repair of request paths.
#include "text_decoding.h"

#include <gtest/gtest.h>

namespace korvane::host {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"%2D%2d", "--"},
      {"a%20b", "a b"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"100%", "100%"},
      {"%%41", "%A"},
      {"%2541", "%41"},  // decoded once only
      {"%00x", std::string("\0x", 2)},
      {"%FF", "\xFF"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(RepairUtf8, ReplacesEachMaximalInvalidSubpart) {
  const std::pair<std::string, std::string> cases[] = {
      {"ascii", "ascii"},
      {"\xC3\xBC", "\xC3\xBC"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xFF", kFffd},
      {"a\x80z", "a" + kFffd + "z"},
      {"\xC0\x80", kFffd + kFffd},                          // overlong
      {"\xE0\x80\x80", kFffd + kFffd + kFffd},              // overlong three-byte form
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // beyond U+10FFFF
      {"\xE2\x82", kFffd},                                  // cut short at the end
      {"\xF0\x9F\x98"
       "a",
       kFffd + "a"},  // cut short before ASCII
      {"\xE2\x82\xC3\xBC", kFffd + "\xC3\xBC"},
      {"\xF5\x80", kFffd + kFffd},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(repair_utf8(in), out);
}

}  // namespace
}  // namespace korvane::host
