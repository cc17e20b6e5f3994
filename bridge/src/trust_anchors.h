// The root certificates the bridge trusts, compiled in (PEM). Each library target links its
// own generated definition: the product's holds the Mozilla set only.
#pragma once

#include <string_view>

namespace korvane::bridge {

std::string_view trust_anchors_pem();

}  // namespace korvane::bridge
