#pragma once
// A small AssetSet made in memory from named files, packed the way the build packs web/dist.
#include <string>
#include <utility>
#include <vector>

#include "asset_set.h"
#include "pack.h"

namespace korvane::testing {

class AssetFixture {
 public:
  explicit AssetFixture(std::vector<std::pair<std::string, std::string>> files) {
    std::vector<assets::SourceFile> sources;
    for (auto& [key, text] : files) sources.push_back({key, {text.begin(), text.end()}});
    table_ = assets::pack(sources, 5);
    for (const assets::PackedEntry& e : table_.entries) {
      entries_.push_back({e.key, table_.streams[e.stream], e.size});
    }
  }
  AssetFixture(const AssetFixture&) = delete;
  AssetFixture& operator=(const AssetFixture&) = delete;

  assets::AssetSet set() const { return assets::AssetSet(entries_); }
  const assets::PackedTable& table() const { return table_; }

 private:
  assets::PackedTable table_;
  std::vector<assets::AssetEntry> entries_;
};

}  // namespace korvane::testing
