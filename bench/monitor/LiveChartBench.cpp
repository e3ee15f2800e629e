// What one sample costs the real-time graph window (855 × 531, set up as the program sets it up)
// while it holds 100, 1,000 and 5,000 points per series: the point added, the chart drawn again on
// screen. Each run takes 100 samples one second apart; the one at 5,000 points includes the roll
// that drops the oldest 100, as every hundredth sample there does. Beside it, the baseline: the
// same samples with the whole chart made again after each (how every sample was drawn before).
//
// At one sample a second, a sample of t ms costs t / 10 % of a core.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>
#include <cmath>

#include "ChartSetup.h"
#include "Clock.h"
#include "GraphCommands.h"
#include "PESGraph.h"
#include "QtBenchmarkMain.h"
#include "SharedRecords.h"
#include "SystemServices.h"
#include "UGraph.h"

namespace {

struct QuietGraphHost : GraphHost {
  void SetUndoZoomEnabled(bool) override {}
  void SetRealTimeGraphChecked(bool) override {}
};

class RealTimeGraph {
 public:
  RealTimeGraph() {
    SetProgramFolderForTesting(dir_.path());
    area_.resize(1000, 800);
    area_.show();
    records_.AppSettings.SamplingRate = 1;
    graph_ = commands_.CreateRealTimeGraph();
    start_ = clock_.Now();
    QApplication::processEvents();
  }
  ~RealTimeGraph() { SetProgramFolderForTesting(QString()); }

  // One sample one second after the one before, with readings that wander as a room's do.
  void Sample() {
    const double k = static_cast<double>(samples_);
    const TDateTime time = start_ + (k + 1) / 86400.0;
    const RealTimeSample rh{static_cast<float>(50 + 10 * std::sin(k / 300) + std::fmod(k * 7.3, 1.0)), false,
                            false};
    const RealTimeSample t{static_cast<float>(22 + 2 * std::sin(k / 500)), false, false};
    const RealTimeSample td{static_cast<float>(11 + std::sin(k / 700)), false, false};
    graph_->AddRealTimePoint(time, rh, t, td);
    ++samples_;
  }
  PESGraph& Chart() { return *graph_->PESGraph1; }

 private:
  QTemporaryDir dir_;
  QWidget owner_;
  QMdiArea area_;
  TSharedRecords records_;
  QuietGraphHost host_;
  SystemClock clock_;
  GraphCommands commands_{records_, clock_, area_, host_, &owner_};
  TfrmGraph* graph_ = nullptr;
  TDateTime start_ = 0;
  long long samples_ = 0;
};

constexpr int kSamples = 100;

// The points held before the samples: at 5,000 the roll comes half-way through them.
int PointsBefore(int held) { return held == 5000 ? 4950 : held; }

void Run(benchmark::State& state, bool remakeWhole) {
  RealTimeGraph graph;
  for (int i = 0; i < PointsBefore(static_cast<int>(state.range(0))); ++i) graph.Sample();
  QApplication::processEvents();
  for (auto _ : state) {
    graph.Sample();
    if (remakeWhole) RedrawChart(graph.Chart());
    // The repaint the sample asked for.
    QApplication::processEvents();
  }
}

void BM_LiveSample(benchmark::State& state) { Run(state, false); }
void BM_LiveSampleBaselineWholeChartRemade(benchmark::State& state) { Run(state, true); }

// Candidate and baseline side by side at each size.
#define LIVE_SAMPLE_PAIR(held)                                                              \
  BENCHMARK(BM_LiveSample)->Arg(held)->Iterations(kSamples)->Unit(benchmark::kMillisecond); \
  BENCHMARK(BM_LiveSampleBaselineWholeChartRemade)                                          \
      ->Arg(held)                                                                           \
      ->Iterations(kSamples)                                                                \
      ->Unit(benchmark::kMillisecond)
LIVE_SAMPLE_PAIR(100);
LIVE_SAMPLE_PAIR(1000);
LIVE_SAMPLE_PAIR(5000);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
