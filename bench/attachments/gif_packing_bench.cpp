// The GIF picker's justified rows: BM_GifRowPacking packs 1,000 GIFs of mixed shapes at the
// panel's width in one pass (the target is under 1 ms). Pure C++, so it builds without the
// application's QML module.

#include "features/attachments/presentation/gif_row_packer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace quillora;

void BM_GifRowPacking(benchmark::State &state)
{
    std::mt19937 random(49);
    std::uniform_real_distribution<double> shape(0.5, 2.2);
    std::vector<double> aspects(1000);
    for (double &aspect : aspects)
        aspect = shape(random);
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto packed = GifRowPacker::pack(aspects, 460);
        rows = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_GifRowPacking)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
