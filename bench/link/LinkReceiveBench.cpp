// How many bytes a second the receive path can take, against the line's 960 bytes a second
// (9600 baud, 10 bits a byte). "x_line_rate" is the multiple of the line rate.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ComPort.h"
#include "LinkInterfaces.h"
#include "MeterFrames.h"
#include "MeterLinkController.h"
#include "SharedRecords.h"

namespace {

constexpr double kLineRate = 960.0;

// A stream like the meter's: frames with some junk and a stray start byte between them.
std::vector<uint8_t> MeterStream(size_t bytes) {
  std::vector<uint8_t> stream;
  uint16_t v = 0;
  while (stream.size() < bytes) {
    std::array<uint8_t, 11> f{kFrameStart, 0x01, 0x02, uint8_t(v >> 8), uint8_t(v), 0x00, 0xE7,
                              0x00,        0x70, 0,    kFrameEnd};
    f[9] = MeterFrameChecksum(f.data());
    stream.insert(stream.end(), f.begin(), f.end());
    if (++v % 16 == 0) stream.insert(stream.end(), {0x41, kFrameStart, 0x42});
  }
  stream.resize(bytes);
  return stream;
}

void ReportRate(benchmark::State& state, size_t bytesPerIteration) {
  const auto bytes = static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytesPerIteration);
  state.SetBytesProcessed(bytes);
  state.counters["x_line_rate"] =
      benchmark::Counter(static_cast<double>(bytes) / kLineRate, benchmark::Counter::kIsRate);
}

// Frame cutting and checksums alone (the handler's own cutting), fed 256 bytes at a time as the
// handler takes them.
void BM_CutFrames(benchmark::State& state) {
  const std::vector<uint8_t> stream = MeterStream(64 * 1024);
  std::vector<uint8_t> buffer;
  size_t frames = 0;
  for (auto _ : state) {
    for (size_t pos = 0; pos < stream.size(); pos += 256) {
      const size_t n = std::min<size_t>(256, stream.size() - pos);
      buffer.insert(buffer.end(), stream.begin() + pos, stream.begin() + pos + n);
      CutFrames(buffer, 11, [&frames](const TCutFrame&) {
        ++frames;
        return FrameUse::Taken;
      });
    }
    benchmark::DoNotOptimize(frames);
  }
  ReportRate(state, stream.size());
}
BENCHMARK(BM_CutFrames);

// A port that serves the stream over and over and forgets what is written to it.
class LoopPort final : public TComPort {
 public:
  explicit LoopPort(std::vector<uint8_t> stream) : stream_(std::move(stream)) {}
  bool Active() const override { return true; }
  void SetActive(bool) override {}
  int Read(uint8_t* buffer, int length) override {
    const int n = std::min(length, Available());
    std::memcpy(buffer, stream_.data() + pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return n;
  }
  int Write(const uint8_t*, int length) override { return length; }
  void PurgeInput() override {}
  void PurgeOutput() override {}
  int PendingInputCount() override { return Available(); }
  bool WaitForInput(int count, uint32_t) override { return Available() >= count; }
  void Rewind() { pos_ = 0; }

 private:
  int Available() const { return static_cast<int>(stream_.size() - pos_); }
  std::vector<uint8_t> stream_;
  size_t pos_ = 0;
};

class StillClock final : public Clock {
 public:
  uint32_t GetTickCount() override { return 0; }
  TDateTime Now() override { return 0; }
  void ProcessMessages() override {}
  void WaitForMessages(uint32_t) override {}
  void Sleep(uint32_t) override {}
};

class QuietWindow final : public LinkWindow, public LinkTimer, public LiveViews {
 public:
  void SetStatusText(int, const QString&) override {}
  void SetRunEnabled(bool) override {}
  void SetPauseEnabled(bool) override {}
  int PortCount() const override { return 0; }
  QString PortText(int) const override { return {}; }
  QString CurrentPortText() const override { return {}; }
  int CurrentPortIndex() const override { return -1; }
  void SelectPort(int) override {}
  void RemovePort(int) override {}
  void CloseSplash() override {}
  void SetHourglassCursor(bool) override {}
  void AttachReceiveHandler() override {}
  void DetachReceiveHandler() override {}
  void SetTimerEnabled(bool) override {}
  int TimerInterval() const override { return 1000; }
  void SetTimerInterval(int) override {}
  void DisplayFrame(const std::array<uint8_t, 11>& frame) override { benchmark::DoNotOptimize(frame.data()); }
  bool PanelOpen() const override { return false; }
  void SetNoLinkLabelVisible(bool) override {}
  bool RealTimeGraphOpen() const override { return false; }
  void AddRealTimePoint(TDateTime, const RealTimeSample&, const RealTimeSample&,
                        const RealTimeSample&) override {}
  bool RealTimeListOpen() const override { return false; }
  void AddRealTimeListRow(TDateTime) override {}
};

// The whole receive handler with the link up: reads, cutting, checksums, acknowledgements, hand-over.
void BM_ReceiveHandler(benchmark::State& state) {
  const std::vector<uint8_t> stream = MeterStream(64 * 1024);
  LoopPort port(stream);
  StillClock clock;
  auto records = std::make_unique<TSharedRecords>();
  records->MeterLink.Connected = true;
  QuietWindow window;
  MeterLinkController link(port, clock, *records, window, window, window);
  for (auto _ : state) {
    port.Rewind();
    while (port.PendingInputCount() > 0) link.Comm2RxChar();
  }
  ReportRate(state, stream.size());
}
BENCHMARK(BM_ReceiveHandler);

}  // namespace

int main(int argc, char** argv) {
  // The shared records hold pictures, which want an application object.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
