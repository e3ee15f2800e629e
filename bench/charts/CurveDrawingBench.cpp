// How long the curves of a full data-logger chart (3 × 16,000 points at the graph window's
// 855 × 531) take to draw when they wander across the graph area's edges, for each line type.
// Beside ours: the plain drawing (each run clipped whole and drawn as one polyline, the very
// pixels ours must show) and Qwt's own curve with the same points, the same pen and antialiasing.
// Only the curves are drawn, onto an image of the graph area, as a repaint of the graph draws them.
#include <benchmark/benchmark.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <random>
#include <vector>

#include "ChartLook.h"
#include "ChartSetup.h"
#include "DateTime.h"
#include "PESGraph.h"
#include "QtBenchmarkMain.h"
#include "SubsetCurve.h"

namespace {

constexpr int kPoints = 16000;

// Three random walks over a Y range of 0 to 100 that go well beyond it on both sides.
void Fill(PESGraph& chart, int lineType) {
  const TDateTime t0 = EncodeDateTime(2024, 5, 6, 8, 0, 0);
  chart.SetSubsets(3);
  chart.SetPoints(kPoints);
  chart.State().setNullDataValueY(999.9);
  chart.State().setDateTimeMode(sgVBDateTime);
  chart.State().setUsingXDataII(1);
  chart.State().setManualScaleControlY(0, sgManualMinAndMax);
  chart.SetManualMinY(0);
  chart.SetManualMaxY(100);
  for (int s = 0; s < 3; ++s) {
    std::mt19937 random(static_cast<unsigned>(s + 1));
    std::uniform_real_distribution<float> move(-1.5f, 1.5f);
    float y = 25.0f + 25 * s;
    for (int p = 0; p < kPoints; ++p) {
      y += move(random);
      if (y < -30) y = -60 - y;
      if (y > 130) y = 260 - y;
      chart.SetXDataII(s, p, t0 + p * 2.0 / 86400.0);
      chart.SetYData(s, p, y);
    }
    chart.SetSubsetLineTypes(s, lineType);
  }
  RedrawChart(chart);
}

enum class Drawing { Ours, Plain, Qwt };

// Argument: the line type of all three series.
void DrawCurves(benchmark::State& state, Drawing drawing) {
  PESGraph chart;
  chart.resize(855, 531);
  chart.show();
  Fill(chart, static_cast<int>(state.range(0)));
  QwtPlot* plot = chart.Plot();
  const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom), yMap = plot->canvasMap(QwtPlot::yLeft);
  const QRectF canvasRect = plot->canvas()->contentsRect();

  std::vector<QwtPlotItem*> items;
  std::vector<std::unique_ptr<QwtPlotCurve>> mirrors;
  for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
    auto* curve = static_cast<SubsetCurve*>(item);
    curve->SetThinned(drawing != Drawing::Plain);
    if (drawing != Drawing::Qwt) {
      items.push_back(curve);
      continue;
    }
    QVector<QPointF> points;
    for (size_t i = 0; i < curve->dataSize(); ++i) points.append(curve->sample(i));
    auto mirror = std::make_unique<QwtPlotCurve>();
    mirror->setSamples(points);
    mirror->setPen(curve->pen());
    mirror->setRenderHint(QwtPlotItem::RenderAntialiased, true);
    items.push_back(mirror.get());
    mirrors.push_back(std::move(mirror));
  }

  QImage image(plot->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&image);
    for (QwtPlotItem* item : items) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, item->testRenderHint(QwtPlotItem::RenderAntialiased));
      item->draw(&painter, xMap, yMap, canvasRect);
      painter.restore();
    }
  }
  state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}

void BM_CurveDrawing(benchmark::State& state) { DrawCurves(state, Drawing::Ours); }
void BM_CurveDrawingPlain(benchmark::State& state) { DrawCurves(state, Drawing::Plain); }
void BM_CurveDrawingQwt(benchmark::State& state) { DrawCurves(state, Drawing::Qwt); }

#define LINE_TYPE(type)                                                                      \
  BENCHMARK(BM_CurveDrawing)->Arg(type)->ArgName(#type)->Unit(benchmark::kMillisecond);      \
  BENCHMARK(BM_CurveDrawingPlain)->Arg(type)->ArgName(#type)->Unit(benchmark::kMillisecond); \
  BENCHMARK(BM_CurveDrawingQwt)->Arg(type)->ArgName(#type)->Unit(benchmark::kMillisecond)
LINE_TYPE(ltThinSolid);
LINE_TYPE(ltMediumSolid);
LINE_TYPE(ltThickSolid);
LINE_TYPE(ltDash);
LINE_TYPE(ltDot);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
