/*
 * Looks a request up under several keys in turn and answers with the first file found.
 */
#include "resolve_asset.h"

#include <array>

#include "content_type.h"
#include "request_path.h"

namespace korvane::host {

AssetResponse resolve_asset(std::string_view url_path, const assets::AssetSet& assets) {
  const RequestPath path = parse_request_path(url_path);
  // Order is precedence: for the key "/docs" it tries "/docs", "/docs.html", "/docs/index.html",
  // then the skeleton.
  const std::array<std::string, 4> candidates = {path.key, path.key + ".html",
                                                 path.key + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    if (auto body = assets.read(key)) {
      AssetResponse response;
      // Must run before the body is moved out below.
      response.content_type = content_type(path.requested, *body);
      response.body = std::move(*body);
      return response;
    }
  }
  const std::string message = "asset not found: " + path.requested;
  return {500, "text/plain", {message.begin(), message.end()}};
}

}  // namespace korvane::host
