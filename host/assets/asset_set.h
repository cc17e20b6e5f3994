#pragma once
// The page's files: an immutable table of Brotli streams looked up by exact key.
// Every read decompresses into a fresh buffer, so concurrent reads need no lock.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "asset_entry.h"

namespace korvane::assets {

class AssetSet {
 public:
  // `entries` must be sorted by key and outlive the set.
  explicit AssetSet(std::span<const AssetEntry> entries) noexcept : entries_(entries) {}

  const AssetEntry* find(std::string_view key) const noexcept;
  // The decompressed bytes of the file stored under `key`, or nothing when there is none.
  std::optional<std::vector<std::uint8_t>> read(std::string_view key) const;
  std::span<const AssetEntry> entries() const noexcept { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// Decompresses one stored stream; throws std::runtime_error when it is corrupt or its
// length differs from `expected_size`.
std::vector<std::uint8_t> decompress(std::span<const std::uint8_t> stream,
                                     std::size_t expected_size);

}  // namespace korvane::assets
