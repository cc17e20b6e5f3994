#pragma once
// The page's build folder as packed into this executable at build time.
#include "asset_set.h"

namespace korvane::assets {

AssetSet embedded_asset_set() noexcept;

}  // namespace korvane::assets
