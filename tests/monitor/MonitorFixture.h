#pragma once
// The live windows on a fake port and the virtual clock, with a main window side that records
// what it is asked to do.
#include <QLabel>
#include <QMdiArea>
#include <array>
#include <string>
#include <vector>

#include "Errors.h"
#include "FakeComPort.h"
#include "LcdPictures.h"
#include "LinkInterfaces.h"
#include "LiveMonitor.h"
#include "PanelHost.h"
#include "QtPrinters.h"
#include "ShowMessage.h"
#include "TestApp.h"
#include "UGraph.h"
#include "UPanel.h"
#include "VirtualClock.h"

// The main window's sides as the monitor sees them. `Log` keeps the order of the calls that
// matter for a key's exchange.
class RecordingMainWindow : public PanelHost, public LinkWindow, public LinkTimer {
 public:
  std::vector<std::string> Log;
  bool ControlPanelChecked = true;
  bool RunEnabled = false;
  bool PauseEnabled = false;
  bool TimerEnabled = true;
  bool RxAttached = true;

  void SetControlPanelChecked(bool checked) override { ControlPanelChecked = checked; }

  void SetStatusText(int, const QString&) override {}
  void SetRunEnabled(bool enabled) override { RunEnabled = enabled; }
  void SetPauseEnabled(bool enabled) override { PauseEnabled = enabled; }
  int PortCount() const override { return 0; }
  QString PortText(int) const override { return {}; }
  QString CurrentPortText() const override { return {}; }
  int CurrentPortIndex() const override { return -1; }
  void SelectPort(int) override {}
  void RemovePort(int) override {}
  void CloseSplash() override {}
  void SetHourglassCursor(bool) override {}
  void AttachReceiveHandler() override {
    RxAttached = true;
    Log.push_back("attach");
  }
  void DetachReceiveHandler() override {
    RxAttached = false;
    Log.push_back("detach");
  }

  void SetTimerEnabled(bool enabled) override {
    TimerEnabled = enabled;
    Log.push_back(enabled ? "timer on" : "timer off");
  }
  int TimerInterval() const override { return 700; }
  void SetTimerInterval(int) override {}
};

// The real-time graph's commands as the live side asks for them.
struct RecordingGraphControl : RealTimeGraphControl {
  std::vector<QString> Labels;
  int Restores = 0;
  void RelabelRealTimeGraph(const QString& unit) override { Labels.push_back(unit); }
  void RestoreRealTimeGraph() override { ++Restores; }
};

// A live frame: 0x02, the status bytes, three big-endian values in tenths, the checksum, 0x03.
inline std::array<uint8_t, 11> LiveFrame(uint8_t status1, uint8_t status2, uint16_t rh, uint16_t t,
                                         uint16_t td) {
  std::array<uint8_t, 11> f{0x02,
                            status1,
                            status2,
                            static_cast<uint8_t>(rh >> 8),
                            static_cast<uint8_t>(rh),
                            static_cast<uint8_t>(t >> 8),
                            static_cast<uint8_t>(t),
                            static_cast<uint8_t>(td >> 8),
                            static_cast<uint8_t>(td),
                            0,
                            0x03};
  int sum = 0;
  for (int i = 1; i <= 8; ++i) sum += f[i];
  f[9] = static_cast<uint8_t>(sum);
  return f;
}

// Which picture of `pictures` a display image shows: 0 to 11, or -1 for none of them.
inline int PictureIndex(const QLabel* image, const std::array<QPixmap, 12>& pictures) {
  const QPixmap shown = image->pixmap(Qt::ReturnByValue);
  for (int i = 0; i < 12; ++i) {
    if (!shown.isNull() && shown.cacheKey() == pictures[i].cacheKey()) return i;
  }
  return -1;
}

class MonitorTest : public ::testing::Test, protected WithTestApp {
 protected:
  MonitorTest() {
    LoadLcdImages(records.LcdImages);
    mdi.resize(1000, 800);
    mdi.show();
    port.SetDeviceName(QStringLiteral("/dev/meter"));
    port.SetActive(true);
    records.MeterLink.Connected = true;
    // As the main window's error handler does: every port error ends the operation silently.
    port.SetOnError([](TComPort&, const EComError&, TComAction& action) { action = caAbort; });
    previousErrorBox = SetErrorBoxHandler([this](const QString& message) { errorBoxes.push_back(message); });
    previousMessageBox = SetShowMessageHandler([this](const QString& text) { messages.push_back(text); });
  }
  ~MonitorTest() override {
    SetErrorBoxHandler(previousErrorBox);
    SetShowMessageHandler(previousMessageBox);
  }

  TfrmPanel* Panel() const { return records.OpenWindows.Panel; }

  // The pictures the displays show, by index (10 minus, 11 blank).
  std::array<int, 5> MainShown() const {
    std::array<int, 5> r{};
    for (int i = 0; i < 5; ++i) r[i] = PictureIndex(Panel()->MainD[i], records.LcdImages.MainDigits);
    return r;
  }
  std::array<int, 4> SubShown() const {
    std::array<int, 4> r{};
    for (int i = 0; i < 4; ++i) r[i] = PictureIndex(Panel()->SubD[i], records.LcdImages.SubDigits);
    return r;
  }

  void Show(const std::array<uint8_t, 11>& frame) { monitor.DisplayFrame(frame); }

  VirtualClock clock;
  FakeDevices devices{clock};
  FakeDevice& meter = devices.Add("/dev/meter");
  FakeComPort port{clock, devices};
  TSharedRecords records;
  RecordingMainWindow main;
  RecordingGraphControl graph;
  QMdiArea mdi;
  MonitorServices services{records, MainPort{port, clock, records.MeterLink, main, main}, main, main, graph};
  LiveMonitor monitor{services, mdi};
  std::vector<QString> errorBoxes;
  ErrorBoxHandler previousErrorBox;
  std::vector<QString> messages;  // the message boxes shown
  ShowMessageHandler previousMessageBox;
};

constexpr int B = kLcdBlank;
constexpr int M = kLcdMinus;

// The main window's side of graph windows.
struct RecordingGraphHost : GraphHost {
  bool UndoZoomEnabled = false;
  bool RealTimeGraphChecked = false;
  void SetUndoZoomEnabled(bool enabled) override { UndoZoomEnabled = enabled; }
  void SetRealTimeGraphChecked(bool checked) override { RealTimeGraphChecked = checked; }
};
