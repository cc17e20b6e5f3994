#pragma once
// One file of the page's build folder as stored in the executable.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvane::assets {

struct AssetEntry {
  std::string_view key;                // "/" + path relative to the build folder
  std::span<const std::uint8_t> data;  // one Brotli stream; identical files share one
  std::size_t size;                    // decompressed size in bytes
};

}  // namespace korvane::assets
