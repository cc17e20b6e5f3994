#include "method.h"

#include <gtest/gtest.h>

namespace korvane::bridge {
namespace {

struct MethodCase {
  const char* text;
  Method sent;
};

class MethodMapping : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MethodMapping, UpperCasedThenLookedUp) {
  EXPECT_EQ(map_method(GetParam().text), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MethodMapping,
    ::testing::Values(MethodCase{"GET", Method::Get}, MethodCase{"get", Method::Get},
                      MethodCase{"POST", Method::Post}, MethodCase{"post", Method::Post},
                      MethodCase{"Put", Method::Put}, MethodCase{"patch", Method::Patch},
                      MethodCase{"Patch", Method::Patch}, MethodCase{"pAtCh", Method::Patch},
                      MethodCase{"delete", Method::Delete}, MethodCase{"HEAD", Method::Head},
                      MethodCase{"head", Method::Head},
                      // no white space is removed, and unknown names are sent as GET
                      MethodCase{" post", Method::Get}, MethodCase{"post ", Method::Get},
                      MethodCase{"options", Method::Get}, MethodCase{"TRACE", Method::Get},
                      MethodCase{"CONNECT", Method::Get}, MethodCase{"", Method::Get},
                      MethodCase{"PAT CH", Method::Get}, MethodCase{"postt", Method::Get},
                      // full Unicode upper-casing: these letters become ASCII ones
                      MethodCase{"po\u017Ft", Method::Post},     // long s -> S
                      MethodCase{"po\uFB05", Method::Post},      // ligature long s t -> ST
                      MethodCase{"po\uFB06", Method::Post},      // ligature st -> ST
                      MethodCase{"\u017Fo\uFB06", Method::Get},  // SOST
                      // ... while others stay outside ASCII and match nothing
                      MethodCase{"\uFF50\uFF4F\uFF53\uFF54", Method::Get},  // fullwidth post
                      MethodCase{"p\u00F6st", Method::Get},
                      MethodCase{"hea\u0064\u0307", Method::Get}));  // d with a combining dot

}  // namespace
}  // namespace korvane::bridge
