// Showing one data set of 16,000 records in the data-logger window: the records decoded, the
// record table and the chart filled, the extremes, and one redraw of the chart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>

#include "BenchHost.h"
#include "Clock.h"
#include "PESGraph.h"
#include "PosixComPort.h"
#include "QtBenchmarkMain.h"
#include "ShowMessage.h"
#include "SystemServices.h"
#include "UDataLogger.h"

namespace {

constexpr int kRecords = 16000;

// How the readings of a set move from one record to the next.
enum class Readings {
  // Each reading far from the one before: every line of the chart crosses a good part of its
  // height, the most a redraw has to blend.
  Scattered,
  // As a room's air is recorded: a slow swing over the set, and a tenth of a unit up or down, or
  // the same, from one record to the next.
  Recorded,
};

// One set of 16,000 readings, some of them out of range.
std::vector<uint8_t> FullSet(Readings readings) {
  std::vector<uint8_t> image(256, 0);
  image[10] = 1;
  const uint8_t head[14] = {0xA5, 0,    0,    0x24, 0x05, 0x06,          0x08,
                            0x00, 0x00, 0x00, 0x02, 0,    kRecords >> 8, kRecords & 0xFF};
  image.insert(image.end(), head, head + 14);
  for (int k = 0; k < kRecords; ++k) {
    const double swing = std::sin(k * 6.283185307179586 / 4000);
    const int walkRh = 550 + static_cast<int>(std::lround(120 * swing)) + (k * 7919) % 3 - 1;
    const int walkT = 210 - static_cast<int>(std::lround(50 * swing)) + (k * 104729) % 3 - 1;
    const bool scattered = readings == Readings::Scattered;
    const int rh = k % 1500 == 0 ? 1000 : scattered ? 400 + (k * 7919) % 300 : walkRh;
    const int t = scattered ? 150 + (k * 104729) % 120 : walkT;
    image.insert(image.end(), {static_cast<uint8_t>(rh >> 8), static_cast<uint8_t>(rh),
                               static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t)});
  }
  image.insert(image.end(), {0, 0});
  const int last = static_cast<int>(image.size()) - 1;
  image[12] = static_cast<uint8_t>(last >> 8);
  image[13] = static_cast<uint8_t>(last);
  return image;
}

// Argument: the kind of readings (Readings).
void BM_ShowDataSet(benchmark::State& state) {
  QTemporaryDir folder;
  SetProgramFolderForTesting(folder.path());
  SetShowMessageHandler([](const QString&) {});
  TSharedRecords records;
  SystemClock clock;
  PosixComPort port;
  BenchHost host(records, port, clock);
  // Made as the download makes it, and the image decoded into the table.
  host.Logger().DataLogger1Click();
  records.DataSetTable.MemoryImage = FullSet(static_cast<Readings>(state.range(0)));
  if (!host.Logger().DecodeMemoryImage()) state.SkipWithError("the image does not decode");
  TfrmDataLogger* window = records.OpenWindows.DataLogger;
  for (auto _ : state) {
    window->ShowDataSet(0);
    // The window is drawn again once the command has returned to the message loop.
    QCoreApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  SetProgramFolderForTesting(QString());
}
BENCHMARK(BM_ShowDataSet)
    ->ArgName("readings")
    ->Arg(static_cast<int>(Readings::Scattered))
    ->Arg(static_cast<int>(Readings::Recorded))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
