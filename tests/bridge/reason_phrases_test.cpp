#include "reason_phrases.h"

#include <gtest/gtest.h>

namespace korvane::bridge {
namespace {

TEST(ReasonPhrase, StandardPhrasesWhereTheTableHasThem) {
  const std::vector<std::pair<int, std::string_view>> cases{
      {100, "Continue"},
      {103, "Early Hints"},
      {200, "OK"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {207, "Multi-Status"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {304, "Not Modified"},
      {308, "Permanent Redirect"},
      {404, "Not Found"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {425, "Too Early"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {508, "Loop Detected"},
      {511, "Network Authentication Required"}};
  for (const auto& [code, phrase] : cases) EXPECT_EQ(reason_phrase(code), phrase) << code;
}

TEST(ReasonPhrase, EmptyForCodesOutsideTheTable) {
  for (int code :
       {0, 99, 104, 199, 209, 299, 306, 309, 419, 420, 427, 430, 452, 509, 512, 599, 600, 999}) {
    EXPECT_EQ(reason_phrase(code), "") << code;
  }
}

TEST(ReasonPhrase, TableHoldsEachStandardCodeOnce) {
  int known = 0;
  for (int code = 100; code <= 999; ++code) known += reason_phrase(code).empty() ? 0 : 1;
  EXPECT_EQ(known, 62);
}

}  // namespace
}  // namespace korvane::bridge
