#pragma once
// A main window stand-in for the link's tests (the recording one of tests/support) that binds the
// receive handler to a fake port like the real window does and runs the watchdog's timer on
// virtual time.
#include <gtest/gtest.h>

#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"
#include "FakeComPort.h"
#include "LinkInterfaces.h"
#include "LiveFrames.h"
#include "MeterFrames.h"
#include "MeterLinkController.h"
#include "RecordedBoxes.h"
#include "RecordingLinkWindow.h"
#include "SharedRecords.h"
#include "TestApp.h"
#include "VirtualClock.h"

// Frames the receive tests share: two good ones, one of the 10-byte form, one with a wrong checksum.
inline const Bytes kFrameA = LiveFrameBytes(0x01, 0x02, 456, 231, 112);
inline const Bytes kFrameB = LiveFrameBytes(0x00, 0x00, 999, 1000, 2);
inline const Bytes kShortA = LiveFrameBytes(0x01, 0x02, 456, 231, 112, true);
inline const Bytes kBadSum = Hex("02 01 02 01 C8 00 E7 00 70 00 03");

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A version reply of `size` bytes whose byte 10 (when there is one) is `version`.
inline Bytes VersionReply(size_t size, uint8_t version) {
  Bytes reply(size, 0x30);
  if (size > 10) reply[10] = version;
  return reply;
}

// The recording main window, with the receive handler bound to the fake port as the real window
// binds it and the watchdog's timer ticking on virtual time; it also stands in for the live views.
class FakeMainWindow final : public RecordingLinkWindow, public LiveViews {
 public:
  FakeMainWindow(VirtualClock& clock, TComPort& port) : clock_(clock), port_(port) {}
  ~FakeMainWindow() override { StopTimer(); }

  void Bind(MeterLinkController* link) { link_ = link; }

  void AttachReceiveHandler() override {
    port_.SetOnRxChar([this](TComPort&, int) { link_->Comm2RxChar(); });
    RecordingLinkWindow::AttachReceiveHandler();
  }
  void DetachReceiveHandler() override {
    port_.SetOnRxChar(nullptr);
    RecordingLinkWindow::DetachReceiveHandler();
  }
  void SetTimerEnabled(bool enabled) override {
    if (enabled == TimerEnabled) return;
    RecordingLinkWindow::SetTimerEnabled(enabled);
    if (enabled) {
      ScheduleTick();
    } else {
      StopTimer();
    }
  }

  // LiveViews
  void DisplayFrame(const std::array<uint8_t, 11>& frame) override {
    Displayed.push_back(frame);
    RxBusySeen = RxBusySeen && Records->MeterLink.RxBusy;
  }
  bool PanelOpen() const override { return PanelIsOpen; }
  void SetNoLinkLabelVisible(bool visible) override {
    NoLinkLabel = visible;
    Log(visible ? "label shown" : "label hidden");
  }
  bool RealTimeGraphOpen() const override { return GraphOpen; }
  void AddRealTimePoint(TDateTime time, const RealTimeSample& rh, const RealTimeSample& temperature,
                        const RealTimeSample& dewPoint) override {
    Points.push_back({time, rh, temperature, dewPoint});
    ++Records->RealTimePlot.PointCount;  // as the graph does
  }
  bool RealTimeListOpen() const override { return ListOpen; }
  void AddRealTimeListRow(TDateTime time) override { Rows.push_back(time); }

  struct Point {
    TDateTime Time;
    RealTimeSample RH, Temperature, DewPoint;
  };

  TSharedRecords* Records = nullptr;
  int Ticks = 0;
  bool PanelIsOpen = true;
  bool GraphOpen = true;
  bool ListOpen = true;
  bool NoLinkLabel = false;
  bool RxBusySeen = true;  // RxBusy was set in every DisplayFrame
  std::vector<std::array<uint8_t, 11>> Displayed;
  std::vector<Point> Points;
  std::vector<TDateTime> Rows;

 private:
  void ScheduleTick() {
    timerId_ = clock_.After(static_cast<VirtualClock::Ms>(Interval), [this] {
      timerId_ = 0;
      ++Ticks;
      Guarded([this] { link_->ThTimer1Timer(); });
      if (TimerEnabled && !timerId_) ScheduleTick();
    });
  }
  void StopTimer() {
    if (timerId_) clock_.Remove(timerId_);
    timerId_ = 0;
  }

  VirtualClock& clock_;
  TComPort& port_;
  MeterLinkController* link_ = nullptr;
  int timerId_ = 0;
};

// Clock, devices, port, window and link, wired as the program wires them. The shared records hold
// pictures, which need the application object first.
class LinkTest : public ::testing::Test, private WithTestApp {
 protected:
  LinkTest() {
    port.SetOnError(&MeterLinkController::Comm2Error);
    window.Records = &records;
    window.Bind(&link);
  }

  // Opens the port on `name` with the link up, as after a successful search.
  FakeDevice& ConnectTo(const char* name) {
    FakeDevice& device = devices.Add(name);
    port.SetDeviceName(TComPort::DevicePath(QString::fromLatin1(name)));
    port.SetActive(true);
    records.MeterLink.Connected = true;
    window.AttachReceiveHandler();
    window.Events.clear();
    devices.ClearTrace();
    return device;
  }

  static std::string Letters(const FakeDevice& device) { return CommandLetters(device); }

  // Runs the receive handler as the port's event would (inside the handler guard).
  void ReceiveEvent() { port.DispatchRx(); }

  VirtualClock clock;
  FakeDevices devices{clock};
  FakeComPort port{clock, devices};
  TSharedRecords records;
  FakeMainWindow window{clock, port};
  MeterLinkController link{port, clock, records, window, window, window};
};
