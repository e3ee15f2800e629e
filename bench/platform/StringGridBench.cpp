// How long a grid takes to fill with 100,000 rows of 7 columns, the way the program fills its
// tables (all rows at once, or one row at a time as a text import does), and to scroll through them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include "StringGrid.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 7;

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
  for (auto _ : state) {
    TStringGrid grid;
    grid.resize(600, 400);
    grid.show();
    FillRows(grid, state.range(0) == 1);
    benchmark::DoNotOptimize(grid.TopRow());
  }
}
BENCHMARK(BM_Fill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One page step through the filled grid, painted each time.
void BM_ScrollAndPaint(benchmark::State& state) {
  TStringGrid grid;
  grid.resize(600, 400);
  grid.show();
  FillRows(grid, false);
  int top = 1;
  for (auto _ : state) {
    top = top + grid.VisibleRowCount() < grid.RowCount() ? top + grid.VisibleRowCount() : 1;
    grid.SetTopRow(top);
    grid.Repaint();
  }
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
