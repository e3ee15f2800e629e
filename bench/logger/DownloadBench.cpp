// A whole 64 KiB memory download by the Data Logger command from the simulated meter, on a line
// paced at 9600 baud in both directions (the meter answers a command frame only once its ten bytes
// would have arrived). Prints the time the command took against the line's own limit,
//   1 s pause + (10 + 10 + 65) / 960 s + 1,023 blocks × 75 / 960 s,
// and the processor time the program's thread used meanwhile.
//
//   bench_download
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "BenchHost.h"
#include "Clock.h"
#include "PosixComPort.h"
#include "ShowMessage.h"
#include "SimulatedMeter.h"
#include "SystemServices.h"

namespace {

constexpr double kBytesPerSecond = 960.0;  // 9600 baud, 8N1
constexpr int kBlocks = 1024;

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A full memory without data sets, so that nothing but the exchange is timed: the last used
// address 65,535 in bytes 11-13 of the header, filler after it.
kv527sim::Bytes FullMemory() {
  kv527sim::Bytes memory(65536);
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 37 + i / 256);
  for (int i = 9; i < 14; ++i) memory[i] = 0;
  memory[12] = 0xFF;
  memory[13] = 0xFF;
  return memory;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  SetProgramFolderForTesting(home.path());
  SetShowMessageHandler([](const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });

  kv527sim::SimConfig config;
  config.pace = true;
  config.framePeriodMs = 1000;
  config.meter.memory = FullMemory();
  kv527sim::SimulatedMeter meter(config);
  std::string error;
  if (!meter.Start(&error)) {
    std::fprintf(stderr, "simulated meter: %s\n", error.c_str());
    return 1;
  }

  TSharedRecords records;
  records.AppSettings.DataFolder = home.path() + QLatin1Char('/');
  SystemClock clock;
  PosixComPort port;
  port.SetDeviceName(QString::fromStdString(meter.SlavePath()));
  port.SetActive(true);
  BenchHost host(records, port, clock);
  // The data-logger window is made first, outside the time taken.
  host.Logger().DataLogger1Click();
  records.MeterLink.Connected = true;

  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  host.Logger().DataLogger1Click();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ThreadCpuSeconds() - cpuStart;

  const double limit = 1.0 + (10 + 10 + 65) / kBytesPerSecond + (kBlocks - 1) * 75 / kBytesPerSecond;
  const int blocks = meter.Status().commands["y"];
  std::printf("%d blocks in %.2f s, line limit %.2f s: ratio %.4f; processor %.3f s = %.2f %% of a core\n",
              blocks, seconds, limit, seconds / limit, cpu, 100 * cpu / seconds);
  meter.Stop();
  return blocks == kBlocks ? 0 : 1;
}
