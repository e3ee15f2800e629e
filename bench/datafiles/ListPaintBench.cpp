// The first paint of a list window right after a text import of 250,000 to 2,000,000 lines: from
// the import's return until the rows are on screen. A paint should cost what the rows on view
// cost, whatever the list holds ("paints" counts the cells' paints per round, so a round that
// painted nothing shows).
#include <benchmark/benchmark.h>

#include <QTableView>
#include <QTemporaryDir>
#include <map>

#include "PaintCounter.h"
#include "ProgramWindows.h"
#include "QtBenchmarkMain.h"
#include "ReadingLines.h"
#include "StringGrid.h"
#include "UList.h"

namespace {

// A text file of `lines` readings, made once per size.
QString TextFile(int lines) {
  static QTemporaryDir dir;
  static std::map<int, QString> made;
  QString& name = made[lines];
  if (!name.isEmpty()) return name;
  name = dir.filePath(QStringLiteral("%1.txt").arg(lines));
  WriteReadingLines(name, lines);
  return name;
}

// Until the rows are on screen. Apart, so that a profiler can count just this (callgrind
// --toggle-collect='*FirstPaint*').
[[gnu::noinline]] void FirstPaint(TfrmList& list) {
  QCoreApplication::processEvents();
  list.Grid1->Repaint();
}

// Argument: the lines imported, in thousands.
void BM_PaintAfterImport(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0)) * 1000;
  const QString source = TextFile(lines);
  Program program;
  int paints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TfrmList* list = program.commands.ImportTextFile(source);
    PaintCounter counter(list->Grid1->View()->viewport());
    if (list->Grid1->RowCount() != lines + 1) state.SkipWithError("the import did not read every line");
    state.ResumeTiming();
    FirstPaint(*list);
    state.PauseTiming();
    paints += counter.paints;
    program.CloseLists();
    // A closed large list gives its memory back at the next turn of the event loop; that turn is
    // taken here, not in the next round's paint.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PaintAfterImport)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
