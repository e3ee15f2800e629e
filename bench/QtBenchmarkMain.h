#pragma once
// The main() of a benchmark program whose benchmarks make widgets: an application exists before
// the first of them runs, offscreen unless QT_QPA_PLATFORM names another platform.
//
//   int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
#include <benchmark/benchmark.h>

#include <QApplication>

inline int RunQtBenchmarks(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
