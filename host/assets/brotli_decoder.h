#pragma once
// Owning handle for a Brotli decoder instance.
#include <brotli/decode.h>

#include <memory>

namespace korvane::assets {

struct BrotliDecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using BrotliDecoderPtr = std::unique_ptr<BrotliDecoderState, BrotliDecoderDeleter>;

inline BrotliDecoderPtr make_brotli_decoder() {
  return BrotliDecoderPtr(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
}

}  // namespace korvane::assets
