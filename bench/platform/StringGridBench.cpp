// How long a grid takes to fill with 100,000 rows of 7 columns, the way the program fills its
// tables (all rows at once, or one row at a time as a text import does), and to scroll through them
// a page at a time, painted on an exposed window ("paints" counts the cells' paints per step).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <cstdlib>

#include "PaintCounter.h"
#include "QtBenchmarkMain.h"
#include "StringGrid.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 7;

// Shows the grid and waits until the window system has exposed it: a hidden or not yet exposed
// window paints nothing, and timing it would time nothing.
void ShowExposed(TStringGrid& grid) {
  grid.resize(600, 400);
  grid.show();
  if (!QTest::qWaitForWindowExposed(&grid)) std::abort();
}

void FillRows(TStringGrid& grid, bool growRowByRow) {
  grid.SetColCount(kCols);
  grid.SetRowCount(growRowByRow ? 2 : kRows + 1);
  for (int r = 1; r <= kRows; ++r) {
    if (growRowByRow && grid.RowCount() - 1 < r) grid.SetRowCount(grid.RowCount() + 1);
    for (int c = 0; c < kCols; ++c) grid.SetCell(c, r, QString::number(r * 10 + c));
  }
  grid.SetTopRow(grid.RowCount() - grid.VisibleRowCount());
  grid.Repaint();
}

// Argument 0: all rows at once; 1: one row at a time.
void BM_Fill(benchmark::State& state) {
  int paints = 0;
  for (auto _ : state) {
    TStringGrid grid;
    ShowExposed(grid);
    PaintCounter counter(grid.View()->viewport());
    FillRows(grid, state.range(0) == 1);
    paints += counter.paints;
  }
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Fill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One page step through the filled grid, painted each time.
void BM_ScrollAndPaint(benchmark::State& state) {
  TStringGrid grid;
  ShowExposed(grid);
  FillRows(grid, false);
  PaintCounter counter(grid.View()->viewport());
  int top = 1;
  for (auto _ : state) {
    top = top + grid.VisibleRowCount() < grid.RowCount() ? top + grid.VisibleRowCount() : 1;
    grid.SetTopRow(top);
    grid.Repaint();
  }
  // One paint of the cells per step, or the step painted nothing.
  state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
