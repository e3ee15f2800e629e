// Feeds arbitrary bytes to the receive handler itself, through the fake port on virtual time, as
// receive events of up to 256 bytes, with the link up or down, and checks what must hold whatever
// arrives: every frame shown is well-formed, acknowledged, made of bytes that came, and shown
// once; the buffer stays shorter than a frame; the busy flag, the receive handler and the
// watchdog's timer are back after every event; nothing escapes the handler guard.
//
// Input: byte 0 chooses the protocol (bit 0: the 10-byte frames of protocol 100), whether the
// link starts down (bit 1, so the first frame brings a re-handshake) and whether the meter answers
// it (bit 2); then chunks, each its length less one followed by its bytes.
#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FakeComPort.h"
#include "LinkInterfaces.h"
#include "MeterFrames.h"
#include "MeterLinkController.h"
#include "SharedRecords.h"
#include "VirtualClock.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// The main window's sides, checking each frame the link hands over.
class CheckingWindow final : public LinkWindow, public LinkTimer, public LiveViews {
 public:
  CheckingWindow(TComPort& port, const TMeterLink& link) : port_(port), link_(link) {}
  void Bind(MeterLinkController& controller) { controller_ = &controller; }

  void SetStatusText(int, const QString&) override {}
  void SetRunEnabled(bool) override {}
  void SetPauseEnabled(bool) override {}
  int PortCount() const override { return 1; }
  QString PortText(int) const override { return QStringLiteral("meter"); }
  QString CurrentPortText() const override { return QStringLiteral("meter"); }
  int CurrentPortIndex() const override { return 0; }
  void SelectPort(int) override {}
  void RemovePort(int) override {}
  void CloseSplash() override {}
  void SetHourglassCursor(bool) override {}
  void AttachReceiveHandler() override {
    port_.SetOnRxChar([this](TComPort&, int) { controller_->Comm2RxChar(); });
  }
  void DetachReceiveHandler() override { port_.SetOnRxChar(nullptr); }

  void SetTimerEnabled(bool enabled) override { TimerEnabled = enabled; }
  int TimerInterval() const override { return 700; }
  void SetTimerInterval(int) override {}

  void DisplayFrame(const std::array<uint8_t, 11>& frame) override {
    const size_t length = LiveFrameLength(link_.ProtocolVersion);
    Require(link_.RxBusy && link_.Connected);
    Require(frame[0] == kFrameStart && frame[length - 1] == kFrameEnd);
    Shown.push_back(frame);
  }
  bool PanelOpen() const override { return false; }
  void SetNoLinkLabelVisible(bool) override {}
  bool RealTimeGraphOpen() const override { return false; }
  void AddRealTimePoint(TDateTime, const RealTimeSample&, const RealTimeSample&,
                        const RealTimeSample&) override {}
  bool RealTimeListOpen() const override { return false; }
  void AddRealTimeListRow(TDateTime) override {}

  bool TimerEnabled = true;
  std::vector<std::array<uint8_t, 11>> Shown;

 private:
  TComPort& port_;
  const TMeterLink& link_;
  MeterLinkController* controller_ = nullptr;
};

// Whether `frame` stands in `stream` at some place.
bool CameIn(const std::vector<uint8_t>& stream, const uint8_t* frame, size_t length) {
  for (size_t i = 0; i + length <= stream.size(); ++i)
    if (std::equal(frame, frame + length, stream.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The shared records hold pictures, which want an application object.
  static int argc = 1;
  static char name[] = "receive_handler_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);

  VirtualClock clock;
  FakeDevices devices(clock);
  FakeDevice& meter = devices.Add("meter");
  FakeComPort port(clock, devices);
  auto records = std::make_unique<TSharedRecords>();
  TMeterLink& link = records->MeterLink;
  link.ProtocolVersion = (data[0] & 1) ? 100 : 200;
  link.Connected = (data[0] & 2) == 0;
  const bool startedConnected = link.Connected;
  // The meter's version reply repeats the version in force, so the frame length stays.
  const size_t length = LiveFrameLength(link.ProtocolVersion);
  if (data[0] & 4) {
    meter.OnCommand('K').Reply(20, Text("527\r"));
    meter.OnCommand('V').Reply(30, Bytes(11, link.ProtocolVersion));
  }
  CheckingWindow window(port, link);
  MeterLinkController controller(port, clock, *records, window, window, window);
  window.Bind(controller);
  port.SetOnError(&MeterLinkController::Comm2Error);
  port.SetDeviceName(TComPort::DevicePath(QStringLiteral("meter")));
  port.SetActive(true);
  window.AttachReceiveHandler();

  std::vector<uint8_t> fed;
  size_t pos = 1;
  while (pos < size) {
    const size_t want = static_cast<size_t>(data[pos++]) + 1;
    const size_t n = want < size - pos ? want : size - pos;
    const Bytes chunk(data + pos, data + pos + n);
    pos += n;
    fed.insert(fed.end(), chunk.begin(), chunk.end());
    meter.DeliverAfter(0, chunk);
    while (port.PendingInputCount() > 0 && port.DispatchRx()) {
    }
    Require(link.RxBuffer.size() < length);
    Require(!link.RxBusy && !link.PortTakenOver);
    Require(window.TimerEnabled && port.HasOnRxChar());
  }

  // Every frame shown was acknowledged: no more frames shown than 'X' written.
  size_t acknowledgements = 0;
  for (const Bytes& w : meter.Writes())
    if (w == CommandBytes('X')) ++acknowledgements;
  Require(window.Shown.size() <= acknowledgements);
  // With the link up throughout nothing is purged, so each frame shown stands in what came as it
  // is. (A re-handshake purges the port's queue, and the buffer's bytes meet later ones.)
  if (startedConnected)
    for (const auto& frame : window.Shown) Require(CameIn(fed, frame.data(), length));
  return 0;
}
