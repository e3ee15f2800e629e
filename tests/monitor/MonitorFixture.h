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
#include "LiveFrames.h"
#include "LiveMonitor.h"
#include "PanelHost.h"
#include "QtPrinters.h"
#include "RecordedBoxes.h"
#include "RecordingGraphHost.h"
#include "RecordingLinkWindow.h"
#include "ShowMessage.h"
#include "TestApp.h"
#include "UGraph.h"
#include "UPanel.h"
#include "VirtualClock.h"

// The main window's sides as the monitor sees them: the recording link window (its `Events` keep
// the order of the calls that matter for a key's exchange) with the timer running and the receive
// handler attached, as in a running program, and the panel's host.
class RecordingMainWindow : public RecordingLinkWindow, public PanelHost {
 public:
  RecordingMainWindow() {
    TimerEnabled = true;
    RxAttached = true;
  }
  bool ControlPanelChecked = true;
  void SetControlPanelChecked(bool checked) override { ControlPanelChecked = checked; }
};

// The real-time graph's commands as the live side asks for them.
struct RecordingGraphControl : RealTimeGraphControl {
  std::vector<QString> Labels;
  int Restores = 0;
  void RelabelRealTimeGraph(const QString& unit) override { Labels.push_back(unit); }
  void RestoreRealTimeGraph() override { ++Restores; }
};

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
  RecordedBoxes boxes;
};

constexpr int B = kLcdBlank;
constexpr int M = kLcdMinus;
