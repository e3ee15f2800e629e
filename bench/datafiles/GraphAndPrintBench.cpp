// How long the data-file commands take on large tables: a list of 100,000 rows made into a graph
// and the graph painted (messages are processed at every row, as the command does), and a table of
// 16,000 rows (a full data-logger set) printed to a PDF file, 320 pages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "Clock.h"
#include "DateTime.h"
#include "FileDialogs.h"
#include "ListToGraph.h"
#include "QtBenchmarkMain.h"
#include "SharedRecords.h"
#include "StringGrid.h"
#include "SystemServices.h"
#include "TablePrinting.h"
#include "UGraph.h"
#include "UList.h"
#include "UScope.h"

namespace {

// The print-to-file dialog confirmed at once with the file it offers.
struct ConfirmingFileDialog : TFileDialog {
  bool Execute() override { return !FileName.isEmpty(); }
};

struct QuietGraphHost : GraphHost {
  void SetUndoZoomEnabled(bool) override {}
  void SetRealTimeGraphChecked(bool) override {}
};

// A list window from a file with `rows` readings two seconds apart.
TfrmList* MakeList(TOpenWindows& windows, QMdiArea& area, int rows) {
  auto* list = new TfrmList(windows);
  list->setWindowTitle(QStringLiteral("/data/readings.txt"));
  list->ShowInMdiArea(area);
  TStringGrid& grid = *list->Grid1;
  grid.SetRowCount(rows + 1);
  const TDateTime t0 = EncodeDateTime(2024, 5, 6, 8, 0, 0);
  for (int r = 1; r <= rows; ++r) {
    const TDateTime t = t0 + r * 2.0 / 86400.0;
    grid.SetCell(0, r, QString::number(r));
    grid.SetCell(1, r, FormatShortDate(t));
    grid.SetCell(2, r, FormatLongTime(t));
    grid.SetCell(3, r, QString::number(40 + r % 200 / 10.0, 'f', 1));
    grid.SetCell(4, r, r % 997 == 0 ? QStringLiteral("OL") : QString::number(20 + r % 50 / 10.0, 'f', 1));
    grid.SetCell(5, r, QString::number(10 + r % 30 / 10.0, 'f', 1));
    grid.SetCell(6, r, QStringLiteral("C"));
  }
  return list;
}

struct Windows {
  Windows() {
    SetProgramFolderForTesting(dir.path());
    area.resize(1000, 800);
    area.show();
  }
  ~Windows() { SetProgramFolderForTesting(QString()); }
  QTemporaryDir dir;
  QWidget owner;
  QMdiArea area;
  TSharedRecords records;
  QuietGraphHost host;
  SystemClock clock;
};

void BM_ListToGraph(benchmark::State& state) {
  Windows w;
  TfrmList* list = MakeList(w.records.OpenWindows, w.area, static_cast<int>(state.range(0)));
  ListToGraph command(w.records, w.clock, w.area, w.host, &w.owner);
  for (auto _ : state) {
    w.area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->Frame()));
    TfrmGraph* graph = command.btnToGraphClick();
    // The graph painted, as the user sees it at the end of the command.
    if (graph) benchmark::DoNotOptimize(graph->grab().cacheKey());
    state.PauseTiming();
    if (!graph) state.SkipWithError("no graph was made");
    if (graph) delete graph->Frame();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListToGraph)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintTable(benchmark::State& state) {
  Windows w;
  TfrmList* list = MakeList(w.records.OpenWindows, w.area, static_cast<int>(state.range(0)));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(w.dir.filePath(QStringLiteral("table.pdf")));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setBold(true);
  ConfirmingFileDialog printFile;
  TablePrinting printing(
      w.area, &w.owner, [&printer]() -> QPrinter& { return printer; }, [font] { return font; }, printFile);
  // The range dialog is confirmed with "&All" as soon as it shows.
  QTimer confirm;
  QObject::connect(&confirm, &QTimer::timeout, [] {
    if (auto* scope = qobject_cast<TfrmScope*>(QApplication::activeModalWidget())) scope->BitBtn1->click();
  });
  confirm.start(1);
  for (auto _ : state) printing.PrintGrid(*list->Grid1);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintTable)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
