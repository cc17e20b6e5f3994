/*
 * Builds an answer's header list; the policy is added only when the type is exactly "text/html",
 * with no parameters.
 */
#include "response_headers.h"

namespace korvane::host {

std::vector<ResponseHeader> response_headers(const AssetResponse& response) {
  std::vector<ResponseHeader> headers{{"Content-Type", response.content_type}};
  if (response.content_type == "text/html") {
    headers.push_back({"Content-Security-Policy", std::string(PAGE_CONTENT_SECURITY_POLICY)});
  }
  return headers;
}

}  // namespace korvane::host
