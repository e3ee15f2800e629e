// How long a chart takes to be made again from its state and drawn in full (titles, axes, legend,
// grid, three series), as every change to a chart does: a chart of 3 × 5,000 points (the real-time
// chart full) and one of 3 × 16,000 points (a full data-logger set), at the graph window's 855 × 531.
// Beside each, the baseline: the same chart with its series drawn point by point, unthinned. And
// the repaint alone, without the chart made again, as a repaint of the window costs.
#include <benchmark/benchmark.h>
#include <qwt_plot.h>
#include <qwt_plot_item.h>

#include <QApplication>
#include <QPixmap>
#include <cmath>

#include "ChartSetup.h"
#include "DateTime.h"
#include "PESGraph.h"
#include "QtBenchmarkMain.h"
#include "SubsetCurve.h"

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

void Thin(PESGraph& chart, bool thinned) {
  for (QwtPlotItem* item : chart.Plot()->itemList(QwtPlotItem::Rtti_PlotCurve))
    if (auto* curve = dynamic_cast<SubsetCurve*>(item)) curve->SetThinned(thinned);
}

// Argument: points per series.
void Redraw(benchmark::State& state, bool thinned) {
  PESGraph chart;
  chart.resize(855, 531);
  chart.show();
  Fill(chart, static_cast<int>(state.range(0)));
  RedrawChart(chart);
  Thin(chart, thinned);
  for (auto _ : state) {
    RedrawChart(chart);
    QPixmap picture = chart.grab();
    benchmark::DoNotOptimize(picture.cacheKey());
  }
  state.SetItemsProcessed(state.iterations() * 3 * state.range(0));
}
void BM_FullRedraw(benchmark::State& state) { Redraw(state, true); }
void BM_FullRedrawBaselineUnthinned(benchmark::State& state) { Redraw(state, false); }

void BM_Repaint(benchmark::State& state) {
  PESGraph chart;
  chart.resize(855, 531);
  chart.show();
  Fill(chart, static_cast<int>(state.range(0)));
  RedrawChart(chart);
  for (auto _ : state) {
    QPixmap picture = chart.grab();
    benchmark::DoNotOptimize(picture.cacheKey());
  }
  state.SetItemsProcessed(state.iterations() * 3 * state.range(0));
}

#define REDRAW_SET(points)                                                               \
  BENCHMARK(BM_FullRedraw)->Arg(points)->Unit(benchmark::kMillisecond);                  \
  BENCHMARK(BM_FullRedrawBaselineUnthinned)->Arg(points)->Unit(benchmark::kMillisecond); \
  BENCHMARK(BM_Repaint)->Arg(points)->Unit(benchmark::kMillisecond)
REDRAW_SET(5000);
REDRAW_SET(16000);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
