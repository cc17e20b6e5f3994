// Percent-decoding of request paths.
#include "text_decoding.h"

#include <gtest/gtest.h>

namespace korvane::host {
namespace {

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  // An incomplete escape stays as it is, and decoding goes on right behind its "%": in "%%41" the
  // first "%" is kept and "%41" becomes "A".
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

}  // namespace
}  // namespace korvane::host
