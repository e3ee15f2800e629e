#pragma once
// A main window stand-in for the link's tests: it records what the link shows and calls, binds
// the receive handler to a fake port like the real window does, and runs the watchdog's timer on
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
#include "MeterFrames.h"
#include "MeterLinkController.h"
#include "SharedRecords.h"
#include "TestApp.h"
#include "VirtualClock.h"

// A live frame of the 11-byte form with its checksum, or of the 10-byte form.
inline Bytes LiveFrame(uint8_t status1, uint8_t status2, uint16_t rh, uint16_t temperature, uint16_t dew,
                       bool shortForm = false) {
  Bytes f{kFrameStart,
          status1,
          status2,
          static_cast<uint8_t>(rh >> 8),
          static_cast<uint8_t>(rh),
          static_cast<uint8_t>(temperature >> 8),
          static_cast<uint8_t>(temperature),
          static_cast<uint8_t>(dew >> 8),
          static_cast<uint8_t>(dew)};
  if (!shortForm) f.push_back(MeterFrameChecksum(f.data()));
  f.push_back(kFrameEnd);
  return f;
}

// Frames the receive tests share: two good ones, one of the 10-byte form, one with a wrong checksum.
inline const Bytes kFrameA = LiveFrame(0x01, 0x02, 456, 231, 112);
inline const Bytes kFrameB = LiveFrame(0x00, 0x00, 999, 1000, 2);
inline const Bytes kShortA = LiveFrame(0x01, 0x02, 456, 231, 112, true);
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

class FakeMainWindow final : public LinkWindow, public LinkTimer, public LiveViews {
 public:
  FakeMainWindow(VirtualClock& clock, TComPort& port) : clock_(clock), port_(port) {}
  ~FakeMainWindow() override { StopTimer(); }

  void Bind(MeterLinkController* link) { link_ = link; }

  // LinkWindow
  void SetStatusText(int panel, const QString& text) override {
    Status[panel] = text;
    Log("status" + std::to_string(panel) + " " + text.toStdString());
  }
  void SetRunEnabled(bool enabled) override {
    RunEnabled = enabled;
    Log(enabled ? "run on" : "run off");
  }
  void SetPauseEnabled(bool enabled) override {
    PauseEnabled = enabled;
    Log(enabled ? "pause on" : "pause off");
  }
  int PortCount() const override { return Ports.size(); }
  QString PortText(int index) const override { return Ports.value(index); }
  QString CurrentPortText() const override { return Ports.value(Current); }
  int CurrentPortIndex() const override { return Current; }
  void SelectPort(int index) override { Current = index >= 0 && index < Ports.size() ? index : -1; }
  void RemovePort(int index) override {
    Ports.removeAt(index);
    Removed.push_back(index);
    if (Current >= Ports.size()) Current = Ports.size() - 1;
  }
  void CloseSplash() override {
    if (SplashOpen) ++SplashCloses;
    SplashOpen = false;
  }
  void SetHourglassCursor(bool on) override {
    Hourglass = on;
    Log(on ? "hourglass" : "cursor");
  }
  void AttachReceiveHandler() override {
    port_.SetOnRxChar([this](TComPort&, int) { link_->Comm2RxChar(); });
    Log("attach");
  }
  void DetachReceiveHandler() override {
    port_.SetOnRxChar(nullptr);
    Log("detach");
  }

  // LinkTimer
  void SetTimerEnabled(bool enabled) override {
    if (enabled == TimerEnabled) return;
    TimerEnabled = enabled;
    Log(enabled ? "timer on" : "timer off");
    if (enabled) {
      ScheduleTick();
    } else {
      StopTimer();
    }
  }
  int TimerInterval() const override { return Interval; }
  void SetTimerInterval(int ms) override { Interval = ms; }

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

  // The window's event log, for checking the order of what the link did.
  std::vector<std::string> Events;
  void Log(const std::string& event) { Events.push_back(event); }

  struct Point {
    TDateTime Time;
    RealTimeSample RH, Temperature, DewPoint;
  };

  TSharedRecords* Records = nullptr;
  QString Status[2];
  bool RunEnabled = false;
  bool PauseEnabled = false;
  QStringList Ports;
  int Current = 0;
  std::vector<int> Removed;
  bool SplashOpen = true;
  int SplashCloses = 0;
  bool Hourglass = false;
  bool TimerEnabled = false;
  int Interval = 700;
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

  // The frames written to `device` as letters ("XKVaX"); anything else shows as '?'.
  static std::string Letters(const FakeDevice& device) {
    std::string letters;
    for (const Bytes& w : device.Writes())
      letters += w.size() == 10 && w[0] == kFrameStart && w[9] == kFrameEnd ? static_cast<char>(w[1]) : '?';
    return letters;
  }

  // Runs the receive handler as the port's event would (inside the handler guard).
  void ReceiveEvent() { port.DispatchRx(); }

  VirtualClock clock;
  FakeDevices devices{clock};
  FakeComPort port{clock, devices};
  TSharedRecords records;
  FakeMainWindow window{clock, port};
  MeterLinkController link{port, clock, records, window, window, window};
};
