#pragma once
// Build-time packing of the page's build folder into a table of Brotli streams, and the
// C++ source that compiles that table into the executable.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace korvane::assets {

struct SourceFile {
  std::string key;  // "/" + path relative to the folder, "/" between segments
  std::vector<std::uint8_t> bytes;
};

struct PackedEntry {
  std::string key;
  std::size_t stream;  // index into PackedTable::streams
  std::size_t size;    // uncompressed size
};

struct PackedTable {
  std::vector<std::vector<std::uint8_t>> streams;  // one per distinct file content
  std::vector<PackedEntry> entries;                // sorted by key
};

// Every regular file below `root`, sorted by key.
std::vector<SourceFile> collect_files(const std::filesystem::path& root);

// One Brotli stream per distinct content; throws std::runtime_error on encoder failure.
PackedTable pack(const std::vector<SourceFile>& files, int quality = 11);

std::vector<std::uint8_t> brotli_compress(const std::vector<std::uint8_t>& bytes, int quality);

// Writes a translation unit that defines korvane::assets::embedded_asset_set().
void write_cpp(const PackedTable& table, std::ostream& out);

}  // namespace korvane::assets
