// How long a chart takes to be made again from its state and drawn in full (titles, axes, legend,
// grid, three series), as every sample of the real-time graph does: the real-time chart with its
// 3 × 5,000 points, and a chart of 3 × 16,000 points (a full data-logger set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cmath>

#include "ChartSetup.h"
#include "DateTime.h"
#include "PESGraph.h"
#include "QtBenchmarkMain.h"

namespace {

void Fill(PESGraph& chart, int points) {
  const TDateTime t0 = EncodeDateTime(2024, 5, 6, 8, 0, 0);
  const double step = 2.0 / 86400.0;
  chart.SetSubsets(3);
  chart.SetPoints(points);
  chart.State().setNullDataValueY(999.9);
  chart.State().setDateTimeMode(sgVBDateTime);
  chart.State().setUsingXDataII(1);
  chart.State().setPlottingMethod(0, sgSpline);
  chart.State().setManualScaleControlY(0, sgManualMinAndMax);
  chart.SetManualMinY(-10);
  chart.SetManualMaxY(100);
  for (int p = 0; p < points; ++p) {
    for (int s = 0; s < 3; ++s) {
      chart.SetXDataII(s, p, t0 + p * step);
      // Noisy readings with a gap now and then, as a real set has.
      const float y = p % 997 == 0
                          ? 999.9f
                          : static_cast<float>(20 * s + 30 + 10 * std::sin(p / 50.0) + (p * 7919 % 13) / 6.5);
      chart.SetYData(s, p, y);
    }
  }
  chart.SetSubsetLabels(0, QStringLiteral("%RH"));
  chart.SetSubsetLabels(1, QStringLiteral("Temperature"));
  chart.SetSubsetLabels(2, QStringLiteral("td"));
  chart.SetMainTitle(QStringLiteral("Real-Time Graph"));
}

// Argument: points per series.
void BM_FullRedraw(benchmark::State& state) {
  PESGraph chart;
  chart.resize(855, 531);
  chart.show();
  Fill(chart, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RedrawChart(chart);
    QPixmap picture = chart.grab();
    benchmark::DoNotOptimize(picture.cacheKey());
  }
  state.SetItemsProcessed(state.iterations() * 3 * state.range(0));
}
BENCHMARK(BM_FullRedraw)->Arg(5000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
