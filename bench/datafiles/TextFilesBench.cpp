// The text import of a file of 1,000,000 lines and the export of that list.
//
// The import is timed as a user meets it: the first import in a freshly started program, from the
// command to the list painted on screen. Each round starts this program anew in import-only mode
// (a later import in the same process would find memory and caches warm and take a fraction of
// the time), and reads the same file with pandas.read_csv in a fresh interpreter right after, so
// the baseline shares the machine's moment. Both report the peak memory beyond the process at
// rest, per line; the program also what it still holds once the list is closed. Without pandas the
// baseline is Python's csv module, and the counters say so. Pin the run to one core
// (taskset -c N) for steadier figures: the children inherit it.
//
// The export is timed from the range dialog's OK to the complete file in place.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "FileCommands.h"
#include "FileDialogs.h"
#include "ModalDialogs.h"
#include "ProgramWindows.h"
#include "QtBenchmarkMain.h"
#include "ReadingLines.h"
#include "SharedRecords.h"
#include "StringGrid.h"
#include "UGraph.h"
#include "UList.h"
#include "UScope.h"

namespace {
constexpr int kLines = 1000000;
const char kImportMode[] = "--first-import";

// A field of /proc/self/status in kB.
long StatusKb(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') kb = std::atol(line + length + 1);
  std::fclose(status);
  return kb;
}

// Starts the peak (VmHWM) afresh from what the process holds now.
void ResetPeak() {
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// Import-only mode: one import in this fresh process. Prints milliseconds, the resident kB at
// rest, at the peak and after the list closed, and the rows read.
int FirstImport(const char* fileName) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "bench_text_files";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  Program program;
  const long rest = StatusKb("VmRSS");
  ResetPeak();
  QElapsedTimer timer;
  timer.start();
  TfrmList* list = program.commands.ImportTextFile(QString::fromLocal8Bit(fileName));
  // Until the view has taken the rows in and painted them.
  QCoreApplication::processEvents();
  list->Grid1->Repaint();
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  const long peak = StatusKb("VmHWM");
  const int rows = list->Grid1->RowCount() - 1;
  program.CloseLists();
  std::printf("%.3f %ld %ld %ld %d\n", ms, rest, peak, StatusKb("VmRSS"), rows);
  return 0;
}

// The baseline's script: the same figures for pandas.read_csv (or, without pandas, csv.reader).
const char kBaselineScript[] = R"(
import sys, time
def kb(field):
    for line in open('/proc/self/status'):
        if line.startswith(field + ':'):
            return int(line.split()[1])
try:
    import pandas
    read = lambda path: pandas.read_csv(path, sep='\t', header=None)
    name = 'pandas'
except ImportError:
    import csv
    read = lambda path: list(csv.reader(open(path, newline=''), delimiter='\t'))
    name = 'csv'
rest = kb('VmRSS')
open('/proc/self/clear_refs', 'w').write('5')
start = time.perf_counter()
table = read(sys.argv[1])
ms = (time.perf_counter() - start) * 1000
print(name, '%.3f' % ms, rest, kb('VmHWM'), len(table))
)";

// The Python with pandas, if there is one: Debian's own first, whose package brings it.
QString BaselinePython() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    QProcess probe;
    probe.start(QString::fromLatin1(python), {QStringLiteral("-c"), QStringLiteral("import pandas")});
    if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
      return QString::fromLatin1(python);
  }
  return QStringLiteral("python3");
}

struct Run {
  QString name;
  double ms = 0;
  double peakBytesPerLine = 0;
  double keptMb = 0;
  int rows = 0;
};

// Runs a child and reads its line of figures; nothing when it failed.
std::optional<Run> RunChild(const QString& program, const QStringList& arguments, bool named) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(program, arguments);
  if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    return std::nullopt;
  QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
  Run run;
  if (named && !fields.isEmpty()) run.name = QString::fromLatin1(fields.takeFirst());
  if (fields.size() < 4) return std::nullopt;
  run.ms = fields[0].toDouble();
  const double rest = fields[1].toDouble(), peak = fields[2].toDouble();
  run.rows = fields.last().toInt();
  run.peakBytesPerLine = run.rows > 0 ? (peak - rest) * 1024.0 / run.rows : 0;
  if (fields.size() >= 5) run.keptMb = (fields[3].toDouble() - rest) / 1024.0;
  return run;
}

// The file of a million readings, and a second process's program path.
struct Files {
  Files() {
    source = dir.filePath(QStringLiteral("million.txt"));
    WriteReadingLines(source, kLines);
  }
  QTemporaryDir dir;
  QString source;
};

Files& SharedFiles() {
  static Files files;
  return files;
}

void BM_FirstImportMillionLines(benchmark::State& state) {
  Files& files = SharedFiles();
  const QString python = BaselinePython();
  double programMs = 0, programBytes = 0, kept = 0, baselineMs = 0, baselineBytes = 0;
  QString baselineName;
  for (auto _ : state) {
    const std::optional<Run> program = RunChild(QCoreApplication::applicationFilePath(),
                                                {QString::fromLatin1(kImportMode), files.source}, false);
    const std::optional<Run> baseline =
        RunChild(python, {QStringLiteral("-c"), QString::fromLatin1(kBaselineScript), files.source}, true);
    if (!program || program->rows != kLines) {
      state.SkipWithError("the import did not read every line");
      break;
    }
    if (!baseline || baseline->rows != kLines) {
      state.SkipWithError("the baseline did not run");
      break;
    }
    state.SetIterationTime(program->ms / 1000.0);
    programMs += program->ms;
    programBytes += program->peakBytesPerLine;
    kept += program->keptMb;
    baselineMs += baseline->ms;
    baselineBytes += baseline->peakBytesPerLine;
    baselineName = baseline->name;
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["peak_B/line"] = programBytes / n;
  state.counters["kept_MB"] = kept / n;
  state.counters[(baselineName + QStringLiteral("_ms")).toStdString()] = baselineMs / n;
  state.counters[(baselineName + QStringLiteral("_B/line")).toStdString()] = baselineBytes / n;
  state.SetLabel(QStringLiteral("time: %1 ms against %2 %3 ms (x%4)")
                     .arg(programMs / n, 0, 'f', 0)
                     .arg(baselineName)
                     .arg(baselineMs / n, 0, 'f', 0)
                     .arg(programMs / baselineMs, 0, 'f', 2)
                     .toStdString());
}
BENCHMARK(BM_FirstImportMillionLines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ExportMillionRows(benchmark::State& state) {
  Files& files = SharedFiles();
  Program b;
  TfrmList* list = b.commands.ImportTextFile(files.source);
  QCoreApplication::processEvents();
  b.dialogs.Save.FileName = files.dir.filePath(QStringLiteral("out.txt"));
  for (auto _ : state) {
    // "&All" in the range dialog as soon as it shows.
    WhenModalOpens([](QWidget* modal) { qobject_cast<TfrmScope*>(modal)->BitBtn1->click(); });
    b.commands.ExportGrid(*list->Grid1);
    state.PauseTiming();
    if (QFile(b.dialogs.Save.FileName).size() != QFile(files.source).size())
      state.SkipWithError("export differs");
    state.ResumeTiming();
  }
  b.CloseLists();
}
BENCHMARK(BM_ExportMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kImportMode) == 0) return FirstImport(argv[2]);
  return RunQtBenchmarks(argc, argv);
}
