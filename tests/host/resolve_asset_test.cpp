// Serving the page's files: every way the page and the web view address them.
#include "resolve_asset.h"

#include <gtest/gtest.h>

#include "asset_fixture.h"

namespace korvane::host {
namespace {

using korvane::testing::AssetFixture;

const std::string kSkeleton =
    "<!doctype html>\n<html lang=\"en\"><head><title>Korvane DB</title></head>"
    "<body><div id=\"root\"></div></body></html>\n";
const std::string kScript = "import{h as e}from\"./core-Xy_z-123.js\";console.log(e)";
const std::string kCore =
    "function n(i,o){return window.__KORVANE_HOST__.invoke(i,o)}export{n as invoke}";
const std::string kStyle = ":root{--accent:#0f766e}";
const std::string kLogo = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";
// Differs from the logo in its shape, so that serving one icon in place of the other shows in the
// body.
const std::string kFavicon = "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle/></svg>";
const std::string kPolicy = "<!DOCTYPE html><title>Privacy</title>";
const std::string kWebpage = "<html><title>Korvane</title></html>";
// The length is given because the data holds zero bytes: built from the literal alone, the string
// would end after the eight signature bytes. Eight more follow, the chunk length and "IHDR".
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
// Markup behind leading spaces, stored under a .txt name: the expected type is text/html, so the
// body outweighs the extension here.
const std::string kNotes = "  <p>notes typed by their body</p>";

// Built on the first call and shared by the cases, which only read it. The keys start with "/" and
// carry no "/korvane-ui" prefix, so paths under that base match only once the prefix is removed.
// One key holds U+FFFD itself, to be found by a path whose invalid byte was repaired.
const AssetFixture& page() {
  static const AssetFixture fixture({
      {"/index.html", kSkeleton},
      {"/assets/index-AbCd1234.js", kScript},
      {"/assets/index-AbCd1234.css", kStyle},
      {"/assets/core-Xy_z-123.js", kCore},
      {"/favicon.svg", kFavicon},
      {"/korvane-db-logo.svg", kLogo},
      {"/assets/korvane-db-logo.svg", kLogo},
      {"/policy/privacy.html", kPolicy},
      {"/webpage/index.html", kWebpage},
      {"/screenshots/start.png", kPng},
      {"/data.json", "{\"a\":1}"},
      {"/notes.txt", kNotes},
      {"/a b.txt", "space"},
      {"/\xC3\xBC"
       "ber.txt",
       "umlaut"},
      {"/\xEF\xBF\xBD"
       "bad.txt",
       "replaced"},
  });
  return fixture;
}

// One request and its expected answer. The name becomes the end of the test's name, so it must be
// unique and made of letters, digits and underscores. The body is a pointer, so it must refer to a
// string that outlives the tests.
struct Case {
  const char* name;
  std::string path;
  const std::string* body;
  const char* type;
};

// GoogleTest calls this to print a parameter. The cut keeps the longest path, 100004 bytes, out of
// the test output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.path.substr(0, 60); }

class ResolveAssetTest : public ::testing::TestWithParam<Case> {};

TEST_P(ResolveAssetTest, ServesTheExpectedFileAndType) {
  const Case& c = GetParam();
  const AssetResponse response = resolve_asset(c.path, page().set());
  // Holds for the missing files in the table too: they are answered with the skeleton and 200, not
  // with 404.
  EXPECT_EQ(response.status, 200);
  // Built from the iterator range, so zero bytes, as in the PNG, are compared as well.
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), *c.body);
  EXPECT_EQ(response.content_type, c.type);
}

// Named strings at namespace scope because the cases keep their addresses; a temporary would be
// gone before the tests run.
const std::string kSpace = "space", kUmlaut = "umlaut", kReplaced = "replaced";
const std::string kJson = "{\"a\":1}";

// The expected lookup drops query and fragment, decodes escapes once and removes one "/korvane-ui"
// prefix. A name without a file of its own may match with ".html" or "/index.html" added:
// "/policy/privacy" gives /policy/privacy.html and "/webpage" gives /webpage/index.html. Whatever
// still misses gets the skeleton. With the prefix doubled, one copy remains and the lookup misses.
// The type can still follow the requested name: a missing .svg is the skeleton's body sent as
// image/svg+xml, while a missing .js is sent as text/html.
INSTANTIATE_TEST_SUITE_P(
    PagePaths, ResolveAssetTest,
    ::testing::Values(
        Case{"root", "/", &kSkeleton, "text/html"}, Case{"empty", "", &kSkeleton, "text/html"},
        Case{"index", "/index.html", &kSkeleton, "text/html"},
        Case{"base_path", "/korvane-ui/", &kSkeleton, "text/html"},
        Case{"base_path_without_slash", "/korvane-ui", &kSkeleton, "text/html"},
        Case{"base_path_index", "/korvane-ui/index.html", &kSkeleton, "text/html"},
        Case{"index_trailing_slash", "/korvane-ui/index.html/", &kSkeleton, "text/html"},
        Case{"script_under_base", "/korvane-ui/assets/index-AbCd1234.js", &kScript,
             "text/javascript"},
        Case{"script_without_base", "/assets/index-AbCd1234.js", &kScript, "text/javascript"},
        Case{"style", "/korvane-ui/assets/index-AbCd1234.css", &kStyle, "text/css"},
        Case{"core_module", "/korvane-ui/assets/core-Xy_z-123.js", &kCore, "text/javascript"},
        Case{"icon_under_base", "/korvane-ui/favicon.svg", &kFavicon, "image/svg+xml"},
        Case{"icon_without_base", "/favicon.svg", &kFavicon, "image/svg+xml"},
        Case{"logo_relative_to_skeleton", "/korvane-ui/korvane-db-logo.svg", &kLogo,
             "image/svg+xml"},
        Case{"logo_copy_in_assets", "/assets/korvane-db-logo.svg", &kLogo, "image/svg+xml"},
        Case{"missing_script_gets_skeleton", "/korvane-ui/assets/index-00000000.js", &kSkeleton,
             "text/html"},
        Case{"query_and_fragment", "/korvane-ui/index.html?x=1&y=%2F#top", &kSkeleton, "text/html"},
        Case{"fragment_before_query", "/favicon.svg#a?b", &kFavicon, "image/svg+xml"},
        Case{"query_on_script", "/assets/index-AbCd1234.js?v=2", &kScript, "text/javascript"},
        Case{"escaped_hyphens", "/korvane%2Ddb%2Dlogo.svg", &kLogo, "image/svg+xml"},
        Case{"escaped_slashes", "/%2Fassets%2Fcore-Xy_z-123.js", &kCore, "text/javascript"},
        Case{"html_ending_fallback", "/policy/privacy", &kPolicy, "text/html"},
        Case{"folder_index_fallback", "/webpage", &kWebpage, "text/html"},
        Case{"folder_with_slash", "/korvane-ui/webpage/", &kWebpage, "text/html"},
        Case{"backslash_separator", "/assets\\core-Xy_z-123.js", &kCore, "text/javascript"},
        Case{"empty_and_dot_segments", "//assets//./core-Xy_z-123.js", &kCore, "text/javascript"},
        Case{"dot_dot_is_no_way_out", "/assets/../../etc/passwd", &kSkeleton, "text/html"},
        Case{"png_by_signature", "/screenshots/start.png", &kPng, "image/png"},
        Case{"json_by_extension", "/data.json", &kJson, "application/json"},
        Case{"text_typed_by_html_body", "/notes.txt", &kNotes, "text/html"},
        Case{"escaped_space", "/a%20b.txt", &kSpace, "text/plain"},
        Case{"escaped_utf8", "/%C3%BCber.txt", &kUmlaut, "text/plain"},
        Case{"invalid_utf8_becomes_replacement", "/%FFbad.txt", &kReplaced, "text/plain"},
        Case{"lone_percent_stays", "/%", &kSkeleton, "text/html"},
        Case{"bad_escape_stays", "/%zz%4", &kSkeleton, "text/html"},
        Case{"keys_are_case_sensitive", "/FAVICON.SVG", &kSkeleton, "text/html"},
        Case{"missing_svg_typed_by_name", "/missing.svg", &kSkeleton, "image/svg+xml"},
        Case{"base_path_replaced_once", "/korvane-ui/korvane-ui/favicon.svg", &kSkeleton,
             "image/svg+xml"},
        Case{"very_long_path", "/" + std::string(100000, 'a') + ".js", &kSkeleton, "text/html"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ResolveAsset, WithoutASkeletonAnswers500NamingTheRequestedPath) {
  // Without /index.html there is nothing to fall back on, so a missed lookup has to end in an
  // error.
  const AssetFixture no_skeleton({{"/favicon.svg", kFavicon}, {"/notes.txt", kNotes}});
  struct Expectation {
    std::string path;
    std::string body;
  };
  // The message names the path after clean-up, without leading slash, base path or query:
  // "/korvane-ui/missing.js?x" is reported as missing.js. "/" is reported as index.html, and
  // "/%C3%BC" as its two decoded bytes.
  for (const Expectation& e :
       {Expectation{"/korvane-ui/missing.js?x", "asset not found: missing.js"},
        Expectation{"/", "asset not found: index.html"},
        Expectation{"/%C3%BC", "asset not found: \xC3\xBC"}}) {
    const AssetResponse response = resolve_asset(e.path, no_skeleton.set());
    EXPECT_EQ(response.status, 500) << e.path;
    EXPECT_EQ(response.content_type, "text/plain") << e.path;
    EXPECT_EQ(std::string(response.body.begin(), response.body.end()), e.body) << e.path;
  }
  // The lack of a skeleton matters only to lookups that miss; a file that exists is still served.
  EXPECT_EQ(resolve_asset("/favicon.svg", no_skeleton.set()).status, 200);
}

}  // namespace
}  // namespace korvane::host
