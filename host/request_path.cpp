/*
 * Cuts, rewrites and decodes a request path, then derives the key from the decoded name, so both
 * results follow from one text.
 */
#include "request_path.h"

#include "korvane/text/percent_decode.h"
#include "korvane/text/utf8.h"

namespace korvane::host {

RequestPath parse_request_path(std::string_view url_path) {
  std::string_view path = url_path.substr(0, url_path.find_first_of("?#"));

  std::string rewritten;
  if (path.starts_with(BASE_PATH)) {
    rewritten = "/";
    rewritten += path.substr(BASE_PATH.size());
  } else {
    rewritten = path;
  }
  // A request for /korvane-ui/ has become "/" and turns empty here, which selects index.html
  // below.
  if (rewritten.ends_with('/')) rewritten.pop_back();

  RequestPath result;
  // Decoding follows the query cut, so an encoded "?" stays in the name, and precedes the split,
  // so %2F separates segments.
  result.requested = text::repair_utf8(text::percent_decode(rewritten));
  if (result.requested.empty()) {
    result.requested = "index.html";
  } else if (result.requested.front() == '/') {
    result.requested.erase(0, 1);
  }

  std::string_view rest = result.requested;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("/\\");
    const std::string_view segment = rest.substr(0, end);
    if (!segment.empty() && segment != ".") {
      result.key += '/';
      result.key += segment;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // Reached by a name such as ".", whose segments are all skipped.
  if (result.key.empty()) result.key = "/";
  return result;
}

}  // namespace korvane::host
