// Showing one data set of 16,000 records in the data-logger window: the records decoded, the
// record table and the chart filled, the extremes, and one redraw of the chart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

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

// One set of 16,000 plausible readings, some of them out of range.
std::vector<uint8_t> FullSet() {
  std::vector<uint8_t> image(256, 0);
  image[10] = 1;
  const uint8_t head[14] = {0xA5, 0,    0,    0x24, 0x05, 0x06,          0x08,
                            0x00, 0x00, 0x00, 0x02, 0,    kRecords >> 8, kRecords & 0xFF};
  image.insert(image.end(), head, head + 14);
  for (int k = 0; k < kRecords; ++k) {
    const int rh = k % 1500 == 0 ? 1000 : 400 + (k * 7919) % 300;
    const int t = 150 + (k * 104729) % 120;
    image.insert(image.end(), {static_cast<uint8_t>(rh >> 8), static_cast<uint8_t>(rh),
                               static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t)});
  }
  image.insert(image.end(), {0, 0});
  const int last = static_cast<int>(image.size()) - 1;
  image[12] = static_cast<uint8_t>(last >> 8);
  image[13] = static_cast<uint8_t>(last);
  return image;
}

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
  records.DataSetTable.MemoryImage = FullSet();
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
BENCHMARK(BM_ShowDataSet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
