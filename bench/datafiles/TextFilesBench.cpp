// How long the text import takes for a file of 1,000,000 lines, from the file to a list window
// on screen, and how long the export of that list takes, from the range dialog's OK to the
// complete file in place.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <memory>

#include "FileCommands.h"
#include "FileDialogs.h"
#include "ModalDialogs.h"
#include "QtBenchmarkMain.h"
#include "SharedRecords.h"
#include "StringGrid.h"
#include "UGraph.h"
#include "UList.h"
#include "UScope.h"

namespace {
constexpr int kLines = 1000000;

class NamedDialog : public TFileDialog {
 public:
  bool Execute() override { return true; }
};

class Dialogs : public FileDialogs {
 public:
  NamedDialog Open, Save;
  TFileDialog& OpenDialog() override { return Open; }
  TFileDialog& SaveDialog() override { return Save; }
};

class Host : public FileCommandsHost, public GraphHost {
 public:
  void OpenRecFile() override {}
  void SaveRecFile() override {}
  bool ExchangeBusy() const override { return false; }
  void SetUndoZoomEnabled(bool) override {}
  void SetRealTimeGraphChecked(bool) override {}
};

// The program's windows around the commands, and the file of a million readings.
struct Bench {
  Bench() {
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    window.setCentralWidget(area);
    window.resize(1000, 700);
    window.show();
    source = dir.filePath(QStringLiteral("million.txt"));
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    QByteArray text;
    for (int i = 0; i < kLines; ++i) {
      text += "2024/03/01\t";
      text += QByteArray::number(10 + i / 3600 % 14) + ':' + QByteArray::number(10 + i / 60 % 50) + ':' +
              QByteArray::number(10 + i % 50);
      text += '\t' + QByteArray::number(30 + i % 600 / 10.0, 'f', 1) + "\t21.3\t9.1\tC\t\r\n";
    }
    file.write(text);
  }

  void CloseLists() {
    for (QMdiSubWindow* sub : area->subWindowList()) delete sub;
  }

  QTemporaryDir dir;
  QString source;
  TSharedRecords records;
  QMainWindow window;
  QMdiArea* area = new QMdiArea;
  Dialogs dialogs;
  Host host;
  FileCommands commands{records, *area, host, dialogs, host, &window};
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void BM_ImportMillionLines(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    TfrmList* list = b.commands.ImportTextFile(b.source);
    // Until the view has taken the rows in.
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(list->Grid1->RowCount());
    state.PauseTiming();
    if (list->Grid1->RowCount() != kLines + 1) state.SkipWithError("not every line was read");
    b.CloseLists();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportMillionRows(benchmark::State& state) {
  Bench& b = Shared();
  TfrmList* list = b.commands.ImportTextFile(b.source);
  QCoreApplication::processEvents();
  b.dialogs.Save.FileName = b.dir.filePath(QStringLiteral("out.txt"));
  for (auto _ : state) {
    // "&All" in the range dialog as soon as it shows.
    WhenModalOpens([](QWidget* modal) { qobject_cast<TfrmScope*>(modal)->BitBtn1->click(); });
    b.commands.ExportGrid(*list->Grid1);
    state.PauseTiming();
    if (QFile(b.dialogs.Save.FileName).size() != QFile(b.source).size())
      state.SkipWithError("export differs");
    state.ResumeTiming();
  }
  b.CloseLists();
}
BENCHMARK(BM_ExportMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
