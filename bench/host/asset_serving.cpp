// Benchmark (a): serving each of the page's files through resolve_asset (lookup, Brotli
// decode into a fresh buffer, content type) against copying the same bytes uncompressed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "embedded_assets.h"
#include "resolve_asset.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times `rounds` batches of `calls` calls and returns the mean time of a call in the fastest
// batch, so a batch slowed by other work on the machine does not count. `calls` must be above
// zero, because it divides the elapsed time.
template <typename F>
double best_ns_per_call(F&& call, int rounds, int calls) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) call();
    const double ns =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
    best = std::min(best, ns);
  }
  return best;
}

}  // namespace

int main() {
  const auto assets = korvane::assets::embedded_asset_set();
  std::printf("%-44s %10s %12s %12s %8s\n", "file", "bytes", "serve ns", "copy ns", "ratio");
  double total_serve = 0, total_copy = 0;
  for (const auto& entry : assets.entries()) {
    const std::string path = "/korvane-ui" + std::string(entry.key);
    // Read before the clock starts, so the copy baseline pays nothing for it.
    const auto original = *assets.read(entry.key);
    // Small files get more calls per batch: a size of 39,999 gives 4,000,000 / 40,000 = 100. The
    // clamp keeps the count from 20 to 20,000, and the + 1 avoids dividing by zero for an empty
    // file.
    const int calls =
        static_cast<int>(std::clamp<std::size_t>(4'000'000 / (entry.size + 1), 20, 20000));
    volatile std::size_t sink = 0;
    const double serve = best_ns_per_call(
        [&] { sink = sink + korvane::host::resolve_asset(path, assets).body.size(); }, 5, calls);
    const double copy = best_ns_per_call(
        [&] {
          std::vector<std::uint8_t> fresh(original.size());
          std::memcpy(fresh.data(), original.data(), original.size());
          sink = sink + fresh.size();
        },
        5, calls);
    // Summing times lets slow files dominate the final ratio: 10 against 1 and 300 against 100
    // give 310 / 101, about 3.1, not the mean of 10 and 3.
    total_serve += serve;
    total_copy += copy;
    std::printf("%-44s %10zu %12.0f %12.0f %8.1f\n", std::string(entry.key).c_str(), entry.size,
                serve, copy, serve / copy);
  }
  std::printf(
      "(a) serving all files once through resolve_asset vs copying them uncompressed: %.0f ns vs "
      "%.0f ns, ratio %.1f\n",
      total_serve, total_copy, total_serve / total_copy);
  return 0;
}
