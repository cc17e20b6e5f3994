// The page's files as packed at build time and read back at run time.
#include "asset_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <thread>

#include "asset_fixture.h"
#include "embedded_assets.h"

namespace korvane::assets {
namespace {

using korvane::testing::AssetFixture;

std::string text_of(const std::optional<std::vector<std::uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

TEST(EmbeddedAssets, EveryFileOfTheBuildFolderIsEmbeddedByteForByte) {
  const std::filesystem::path dist = KORVANE_WEB_DIST_DIR;
  const AssetSet set = embedded_asset_set();
  std::set<std::string> on_disk;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    const std::string key = "/" + std::filesystem::relative(item.path(), dist).generic_string();
    on_disk.insert(key);
    std::ifstream in(item.path(), std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(text_of(set.read(key)), expected) << key;
  }
  std::set<std::string> embedded;
  for (const AssetEntry& entry : set.entries()) embedded.insert(std::string(entry.key));
  EXPECT_EQ(embedded, on_disk);
  EXPECT_TRUE(on_disk.contains("/index.html"));
}

TEST(EmbeddedAssets, KeysAreSortedAndUnique) {
  const auto entries = embedded_asset_set().entries();
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].key, entries[i].key);
}

TEST(AssetSet, IdenticalFilesShareOneStreamAndBothReadWhole) {
  const std::string logo = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";
  const AssetFixture fixture({{"/korvane-db-logo.svg", logo},
                              {"/assets/korvane-db-logo.svg", logo},
                              {"/favicon.svg", "<svg/>"}});
  EXPECT_EQ(fixture.table().streams.size(), 2u);
  const AssetSet set = fixture.set();
  EXPECT_EQ(set.find("/korvane-db-logo.svg")->data.data(),
            set.find("/assets/korvane-db-logo.svg")->data.data());
  EXPECT_EQ(text_of(set.read("/korvane-db-logo.svg")), logo);
  EXPECT_EQ(text_of(set.read("/assets/korvane-db-logo.svg")), logo);
  EXPECT_EQ(text_of(set.read("/favicon.svg")), "<svg/>");
}

TEST(AssetSet, LookupIsByExactKey) {
  const AssetFixture fixture({{"/index.html", "skeleton"}, {"/assets/a.js", "a"}});
  const AssetSet set = fixture.set();
  for (const char* missing :
       {"/index", "/index.html/", "index.html", "/INDEX.HTML", "/assets", "/assets/", "", "/"}) {
    EXPECT_FALSE(set.read(missing).has_value()) << missing;
  }
  EXPECT_EQ(text_of(set.read("/assets/a.js")), "a");
}

TEST(AssetSet, EmptyAndBinaryFilesRoundTrip) {
  std::string binary(300000, '\0');
  std::mt19937 random(7);
  for (char& c : binary) c = static_cast<char>(random());
  const AssetFixture fixture({{"/empty.txt", ""}, {"/noise.bin", binary}});
  EXPECT_EQ(text_of(fixture.set().read("/empty.txt")), "");
  EXPECT_EQ(text_of(fixture.set().read("/noise.bin")), binary);
}

TEST(AssetSet, ConcurrentReadsEachGetTheWholeFile) {
  std::string big;
  for (int i = 0; i < 50000; ++i) big += "line " + std::to_string(i) + "\n";
  const AssetFixture fixture({{"/big.txt", big}, {"/small.txt", "s"}});
  const AssetSet set = fixture.set();
  std::vector<std::string> results(6);
  std::vector<std::thread> readers;
  for (std::string& result : results) {
    readers.emplace_back([&set, &result] {
      for (int round = 0; round < 5; ++round) result = text_of(set.read("/big.txt"));
    });
  }
  for (std::thread& reader : readers) reader.join();
  for (const std::string& result : results) EXPECT_TRUE(result == big);
}

TEST(AssetSet, CorruptOrMislabelledStreamsAreRefused) {
  const AssetFixture fixture({{"/a.txt", "some text that compresses"}, {"/b.txt", "b"}});
  const AssetEntry& entry = *fixture.set().find("/a.txt");
  EXPECT_THROW(decompress(entry.data, entry.size + 1), std::runtime_error);
  EXPECT_THROW(decompress(entry.data, entry.size - 1), std::runtime_error);
  EXPECT_THROW(decompress(entry.data.first(entry.data.size() - 1), entry.size), std::runtime_error);
  const std::uint8_t garbage[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_THROW(decompress(garbage, 4), std::runtime_error);
}

TEST(Packer, CollectsEveryFileBelowTheFolderWithSlashKeys) {
  const auto root =
      std::filesystem::temp_directory_path() / ("korvane-pack-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "assets" / "deep");
  std::ofstream(root / "index.html") << "<html>";
  std::ofstream(root / "assets" / "deep" / "x.js") << "x";
  std::ofstream(root / "assets" / "y z.css") << "y";
  const auto files = collect_files(root);
  std::filesystem::remove_all(root);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].key, "/assets/deep/x.js");
  EXPECT_EQ(files[1].key, "/assets/y z.css");
  EXPECT_EQ(files[2].key, "/index.html");
  EXPECT_EQ(std::string(files[2].bytes.begin(), files[2].bytes.end()), "<html>");
}

}  // namespace
}  // namespace korvane::assets
