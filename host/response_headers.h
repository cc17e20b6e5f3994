#pragma once
// The HTTP headers of an answer to the web view: its type, and for HTML documents the
// content-security policy that confines the page to its own files.
#include <string>
#include <string_view>
#include <vector>

#include "resolve_asset.h"

namespace korvane::host {

// Allows everything the page does (module scripts and their dynamic imports from its own
// origin, inline style attributes, data: images, fetches anywhere) and nothing it does not:
// no frames, plugins, forms or base URL. frame-ancestors is left out: WebKitGTK 2.50 does not
// apply it to answers of a custom scheme, so keeping the page out of frames is the shell's job.
inline constexpr std::string_view PAGE_CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; connect-src * data: blob:; object-src 'none'; frame-src 'none'; "
    "base-uri 'none'; form-action 'none'";

struct ResponseHeader {
  std::string name;
  std::string value;
  bool operator==(const ResponseHeader&) const = default;
};

std::vector<ResponseHeader> response_headers(const AssetResponse& response);

}  // namespace korvane::host
