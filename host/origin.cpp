/*
 * Splits an address by hand into scheme and authority and compares both with the own origin; the
 * path plays no part.
 */
#include "origin.h"

#include <algorithm>
#include <cctype>

namespace korvane::host {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower takes only EOF or values in unsigned char range, so a negative char must be
           // converted first.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool is_own_origin(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || !equals_ignoring_case(uri.substr(0, colon), OWN_SCHEME)) {
    return false;
  }
  std::string_view rest = uri.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  // The authority is compared whole, so localhost:80 and user@localhost are both refused.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return equals_ignoring_case(authority, OWN_HOST);
}

std::string own_origin_url(std::string_view content) {
  std::string url(OWN_ORIGIN);
  url += '/';
  url += content;
  return url;
}

}  // namespace korvane::host
