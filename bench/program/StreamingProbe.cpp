// The program's main window as the program makes it, streaming from the meter that KV527_PORTS
// names, with graphing running and the real-time graph holding a given number of points: the
// processor time the whole program takes over a stretch of its event loop.
//
//   streaming_probe SECONDS HELD     (HELD -1: graphing paused, the baseline)
//
// Prints "processor_s N", "seconds N", "samples N" and "points_held A B" (before and after).
// Run it from a folder of its own: like the program, it reads its settings file beside itself and
// writes the chart template below it.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "ChartSetup.h"
#include "Clock.h"
#include "PESGraph.h"
#include "PosixComPort.h"
#include "SharedRecords.h"
#include "UGraph.h"
#include "UMain.h"

namespace {

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < timeoutMs)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

void RunFor(int ms) {
  QTimer::singleShot(ms, [] { QCoreApplication::exit(0); });
  QApplication::exec();
}

// The graph as a session of `held` samples one second apart up to now would have left it.
void FillGraph(TSharedRecords& records, int held) {
  TfrmGraph* graph = records.OpenWindows.RealTimeGraph;
  if (!graph || held <= 0) return;
  const TDateTime now = SystemClock().Now();
  const TDateTime start = now - held / 86400.0;
  for (int i = 0; i < held; ++i) {
    const RealTimeSample rh{45.0f + (i % 60) / 10.0f, false, false}, t{23.4f, false, false},
        td{11.2f, false, false};
    graph->AddRealTimePoint(start + i / 86400.0, rh, t, td);
  }
  PESGraph& chart = *graph->PESGraph1;
  chart.SetManualMinX(chart.XDataII(0, 0));
  double edge = chart.ManualMinX() + records.RealTimePlot.XSpan;
  while (edge <= now) edge += records.RealTimePlot.XSpan;
  chart.SetManualMaxX(edge);
  RedrawChart(chart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: streaming_probe SECONDS HELD\n");
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  const int held = std::atoi(argv[2]);
  QApplication application(argc, argv);
  TSharedRecords records;
  SystemClock clock;
  auto window = std::make_unique<TfrmMain>(records, clock, std::make_unique<PosixComPort>());
  window->show();
  if (!RunUntil([&] { return window->btnRun->isEnabled(); }, 20000)) {
    std::fprintf(stderr, "no meter answered\n");
    return 1;
  }
  if (held >= 0) {
    window->btnRun->click();
    FillGraph(records, held);
  }
  RunFor(3000);  // settled: the first samples and the repaints of the filled graph
  const int before = records.RealTimePlot.PointCount;
  const double cpu0 = ProcessorSeconds();
  QElapsedTimer elapsed;
  elapsed.start();
  RunFor(seconds * 1000);
  const double cpu = ProcessorSeconds() - cpu0;
  const double wall = static_cast<double>(elapsed.elapsed()) / 1000.0;
  const int after = records.RealTimePlot.PointCount;
  // A roll takes 100 off the index.
  const int samples = after >= before ? after - before : after - before + 100;
  std::printf("processor_s %.3f\nseconds %.1f\nsamples %d\npoints_held %d %d\n", cpu, wall,
              held >= 0 ? samples : 0, before, after);
  std::fflush(stdout);
  std::_Exit(0);  // like File > Exit: nothing is written on the way out
}
