// Which addresses belong to the host's own origin.
#include "origin.h"

#include <gtest/gtest.h>

namespace korvane::host {
namespace {

TEST(Origin, OnlyTheHostsOwnSchemeAndHostCount) {
  // Scheme and host match in either case, and the host may be followed by the end of the text, "/"
  // or "?". A port, a user name or a longer host that merely begins with "localhost" makes the
  // address foreign.
  const std::pair<const char*, bool> cases[] = {
      {"korvane://localhost/index.html", true},
      {"korvane://localhost/korvane-ui/index.html?x#y", true},
      {"korvane://localhost", true},
      {"KORVANE://LocalHost/", true},
      {"korvane://localhost?q", true},
      {"korvane://localhost.evil/", false},
      {"korvane://localhost:8080/", false},
      {"korvane://user@localhost/", false},
      {"korvane://evil/", false},
      {"korvane:localhost/", false},
      {"korvanex://localhost/", false},
      {"http://localhost/", false},
      {"https://korvane.localhost/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [uri, own] : cases) EXPECT_EQ(is_own_origin(uri), own) << uri;
}

TEST(Origin, PageAddressesAreOnTheOwnOrigin) {
  // Ties the two functions together: an address that own_origin_url builds must be one that
  // is_own_origin accepts.
  EXPECT_EQ(own_origin_url("index.html"), "korvane://localhost/index.html");
  EXPECT_TRUE(is_own_origin(own_origin_url("index.html")));
}

}  // namespace
}  // namespace korvane::host
