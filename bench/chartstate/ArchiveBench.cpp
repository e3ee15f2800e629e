// Store and load of a chart as the program fills it: three series of 5,000 points. The archive is
// sized first and written into memory taken once; beside it, the same archive written into a buffer
// grown as it goes (how it was written before), and the load and the two together.
#include <benchmark/benchmark.h>

#include "Archive.h"
#include "ArchiveCodec.h"
#include "ChartState.h"

using namespace kv527::chartstate;

namespace {
ChartState fullChart() {
  ChartState c;
  c.setSubsets(3);
  c.setPoints(5000);
  c.YData().resize(15000);
  c.XDataII().resize(15000);
  for (size_t i = 0; i < 15000; ++i) {
    c.YData()[i] = static_cast<float>(20.0 + (i % 97) * 0.1);
    c.XDataII()[i] = 46000.0 + static_cast<double>(i / 3) / 86400.0;
  }
  c.SubsetLabels().items = {u"%RH", u"Temperature", u"td"};
  c.setNullDataValueY(999.9);
  return c;
}

void BM_Store(benchmark::State& state) {
  const ChartState chart = fullChart();
  for (auto _ : state) benchmark::DoNotOptimize(store(chart));
}
BENCHMARK(BM_Store);

// The baseline: the same walk into a buffer that grows step by step.
void BM_StoreGrowingBuffer(benchmark::State& state) {
  const ChartState chart = fullChart();
  for (auto _ : state) {
    ArchiveWriter w;
    writeArchive(chart, w);
    benchmark::DoNotOptimize(w.bytes.data());
  }
}
BENCHMARK(BM_StoreGrowingBuffer);

void BM_Load(benchmark::State& state) {
  const std::vector<uint8_t> archive = store(fullChart());
  ChartState chart;
  for (auto _ : state) benchmark::DoNotOptimize(load(chart, archive.data(), archive.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(archive.size()));
}
BENCHMARK(BM_Load);

void BM_StoreAndLoad(benchmark::State& state) {
  const ChartState chart = fullChart();
  ChartState copy;
  for (auto _ : state) {
    const std::vector<uint8_t> archive = store(chart);
    benchmark::DoNotOptimize(load(copy, archive.data(), archive.size()));
  }
}
BENCHMARK(BM_StoreAndLoad);
}  // namespace

BENCHMARK_MAIN();
