#pragma once
// Answers a request of the web view to the host's own origin from the page's files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asset_set.h"

namespace korvane::host {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
};

// `url_path` is the request URL's path, optionally followed by its query and fragment.
// A path that names no file yields the page skeleton; only when even "/index.html" is
// missing is the answer 500 "asset not found: " + the requested path.
AssetResponse resolve_asset(std::string_view url_path, const assets::AssetSet& assets);

}  // namespace korvane::host
