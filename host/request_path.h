#pragma once
// Turns the path of a request to the host's own origin into the name the page asked for
// and the key under which the page's files are stored.
#include <string>
#include <string_view>

namespace korvane::host {

// The prefix under which the page addresses its own files; the stored keys carry none.
inline constexpr std::string_view BASE_PATH = "/korvane-ui/";

struct RequestPath {
  std::string requested;  // decoded path without its leading "/" ("index.html" for the root)
  std::string key;        // "/" + segments joined by "/", no empty or "." segments
};

// `url_path` may still carry a query and a fragment; both are dropped.
RequestPath parse_request_path(std::string_view url_path);

}  // namespace korvane::host
