// The headers of the scheme's answers: every HTML answer carries the page's policy.
#include "response_headers.h"

#include <gtest/gtest.h>

#include "asset_fixture.h"

namespace korvane::host {
namespace {

// Taken from the same constant instead of being spelled out: the test settles which answers carry
// the policy, not its wording.
const ResponseHeader kPolicy{"Content-Security-Policy", std::string(PAGE_CONTENT_SECURITY_POLICY)};

TEST(PageResponseHeaders, GivesEveryHtmlAnswerThePagePolicy) {
  const testing::AssetFixture fixture({
      {"/index.html", "<!doctype html><title>Korvane DB</title>"},
      {"/assets/index-AbCd1234.js", "export const a = 1;"},
      {"/favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
  });
  const struct {
    const char* path;
    std::vector<ResponseHeader> headers;
  } cases[] = {
      {"/", {{"Content-Type", "text/html"}, kPolicy}},
      {"/korvane-ui/index.html", {{"Content-Type", "text/html"}, kPolicy}},
      {"/korvane-ui/no/such/page?x=1", {{"Content-Type", "text/html"}, kPolicy}},
      {"/korvane-ui/assets/index-AbCd1234.js", {{"Content-Type", "text/javascript"}}},
      {"/favicon.svg", {{"Content-Type", "image/svg+xml"}}},
  };
  for (const auto& c : cases) {
    // The whole list is compared, so a policy on the script or the icon fails as surely as one
    // missing from a page. The unknown path falls back to the skeleton, which makes it an HTML
    // answer that needs the policy.
    EXPECT_EQ(response_headers(resolve_asset(c.path, fixture.set())), c.headers) << c.path;
  }
}

}  // namespace
}  // namespace korvane::host
