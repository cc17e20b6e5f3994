#include "asset_set.h"

#include <algorithm>
#include <stdexcept>

#include "brotli_decoder.h"

namespace korvane::assets {

const AssetEntry* AssetSet::find(std::string_view key) const noexcept {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  return (it != entries_.end() && it->key == key) ? &*it : nullptr;
}

std::optional<std::vector<std::uint8_t>> AssetSet::read(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return decompress(entry->data, entry->size);
}

std::vector<std::uint8_t> decompress(std::span<const std::uint8_t> stream,
                                     std::size_t expected_size) {
  BrotliDecoderPtr decoder = make_brotli_decoder();
  if (!decoder) throw std::runtime_error("cannot create a Brotli decoder");
  // One spare byte lets a stream longer than announced show itself instead of being cut.
  std::vector<std::uint8_t> out(expected_size + 1);
  std::size_t in_left = stream.size();
  const std::uint8_t* in = stream.data();
  std::size_t out_left = out.size();
  std::uint8_t* next_out = out.data();
  BrotliDecoderResult result =
      BrotliDecoderDecompressStream(decoder.get(), &in_left, &in, &out_left, &next_out, nullptr);
  const std::size_t produced = out.size() - out_left;
  if (result != BROTLI_DECODER_RESULT_SUCCESS || in_left != 0 || produced != expected_size) {
    throw std::runtime_error("stored asset stream is corrupt");
  }
  out.resize(produced);
  return out;
}

}  // namespace korvane::assets
