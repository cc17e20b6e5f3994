// libFuzzer target: any request path gets an answer from the page's files or the skeleton,
// and its lookup key is always a clean "/"-joined UTF-8 key.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "embedded_assets.h"
#include "korvane/text/utf8.h"
#include "request_path.h"
#include "resolve_asset.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::host;
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  const RequestPath parsed = parse_request_path(path);
  check(parsed.key.starts_with('/'));
  check(parsed.key == "/" || !parsed.key.ends_with('/'));
  check(parsed.key.find("//") == std::string_view::npos);
  check(parsed.key.find("/./") == std::string_view::npos && !parsed.key.ends_with("/."));
  check(parsed.key.find('\\') == std::string_view::npos);
  check(korvane::text::repair_utf8(parsed.requested) == parsed.requested);

  static const korvane::assets::AssetSet assets = korvane::assets::embedded_asset_set();
  const AssetResponse response = resolve_asset(path, assets);
  check(response.status == 200);
  check(!response.content_type.empty());
  check(!response.body.empty());
  return 0;
}
