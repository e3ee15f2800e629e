// The live side end to end: the simulated meter on a pseudo-terminal found through KV527_PORTS,
// the real serial port, the real clock, the link's watchdog on a timer, and the panel and list
// windows offscreen. The panel shows the meter's reading and follows a HOLD pressed on it; with
// Run pressed, the list gets one row per sampling period.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "Clock.h"
#include "Errors.h"
#include "LcdPictures.h"
#include "LiveMonitor.h"
#include "MeterLinkController.h"
#include "PosixComPort.h"
#include "ScopedEnv.h"
#include "SimulatedMeter.h"
#include "TestApp.h"
#include "UList.h"
#include "UPanel.h"

namespace {

// The main window's forwarding, as the program's main window does it: the link's sides, the
// monitor's host, a watchdog timer on the event loop. The real-time graph is stood in for by
// counting its points, so the watchdog samples at the rate instead of at every tick.
class MainWindowStandIn final : public LinkWindow, public LinkTimer, public LiveViews, public PanelHost {
 public:
  explicit MainWindowStandIn(TComPort& port, TSharedRecords& records) : port_(port), records_(records) {
    timer_.setInterval(700);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      Guarded([this] {
        ++Ticks;
        link->ThTimer1Timer();
      });
    });
  }
  MeterLinkController* link = nullptr;
  LiveMonitor* monitor = nullptr;

  // LinkWindow
  void SetStatusText(int, const QString&) override {}
  void SetRunEnabled(bool) override {}
  void SetPauseEnabled(bool) override {}
  int PortCount() const override { return Ports.size(); }
  QString PortText(int index) const override { return Ports.value(index); }
  QString CurrentPortText() const override { return Ports.value(current_); }
  int CurrentPortIndex() const override { return current_; }
  void SelectPort(int index) override { current_ = index; }
  void RemovePort(int index) override { Ports.removeAt(index); }
  void CloseSplash() override {}
  void SetHourglassCursor(bool) override {}
  void AttachReceiveHandler() override {
    port_.SetOnRxChar([this](TComPort&, int) { link->Comm2RxChar(); });
  }
  void DetachReceiveHandler() override { port_.SetOnRxChar(nullptr); }
  // LinkTimer
  void SetTimerEnabled(bool enabled) override {
    if (enabled && !timer_.isActive()) timer_.start();
    if (!enabled) timer_.stop();
  }
  int TimerInterval() const override { return timer_.interval(); }
  void SetTimerInterval(int ms) override { timer_.setInterval(ms); }
  // LiveViews
  void DisplayFrame(const std::array<uint8_t, 11>& frame) override { monitor->DisplayFrame(frame); }
  bool PanelOpen() const override { return monitor->PanelOpen(); }
  void SetNoLinkLabelVisible(bool visible) override { monitor->SetNoLinkLabelVisible(visible); }
  bool RealTimeGraphOpen() const override { return true; }
  void AddRealTimePoint(TDateTime, const RealTimeSample&, const RealTimeSample&, const RealTimeSample&) override {
    ++records_.RealTimePlot.PointCount;
  }
  bool RealTimeListOpen() const override { return monitor->RealTimeListOpen(); }
  void AddRealTimeListRow(TDateTime time) override {
    RowTicks.push_back(Ticks);
    monitor->AddRealTimeListRow(time);
  }
  // PanelHost
  bool IdentifyMeter(const QByteArray& reply) override { return link->IdentifyMeter(reply); }
  void ShowMessage(const QString& text) override { Messages << text; }
  void SetControlPanelChecked(bool) override {}
  void RelabelRealTimeGraph(const QString&) override {}
  void RestoreRealTimeGraph() override {}

  QStringList Ports;
  QStringList Messages;
  int Ticks = 0;
  std::vector<int> RowTicks;  // the watchdog tick of each list row

 private:
  TComPort& port_;
  TSharedRecords& records_;
  QTimer timer_;
  int current_ = 0;
};

struct WithApp {
  WithApp() { TestApp(); }
};

class LiveWithSimulatedMeter : public ::testing::Test, private WithApp {
 protected:
  LiveWithSimulatedMeter() {
    LoadLcdImages(records.LcdImages);
    port.SetOnError(&MeterLinkController::Comm2Error);
    main.link = &link;
    main.monitor = &monitor;
    previousBox_ = SetErrorBoxHandler([this](const QString& m) { errorBoxes << m; });
    mdi.resize(1200, 900);
    mdi.show();
  }
  ~LiveWithSimulatedMeter() override {
    main.SetTimerEnabled(false);
    port.SetOnRxChar(nullptr);
    if (port.Active()) Guarded([this] { port.SetActive(false); });
    SetErrorBoxHandler(previousBox_);
  }

  // The meter streaming a steady reading, and its device the one port the program lists.
  std::unique_ptr<kv527sim::SimulatedMeter> StartMeter() {
    kv527sim::SimConfig config;
    config.framePeriodMs = 250;
    config.meter.script = {kv527sim::LiveSample{0x40, 0x00, 456, 234, 112}};
    auto meter = std::make_unique<kv527sim::SimulatedMeter>(config);
    std::string error;
    if (!meter->Start(&error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    ScopedEnv ports("KV527_PORTS", meter->SlavePath().c_str());
    main.Ports = TComPort::ListPortNames();
    return meter;
  }

  // The main window's first show, for the live side.
  void StartUp() {
    monitor.CreatePanel();
    link.ConnectAtStartUp();
    monitor.CreateRealTimeList(700, 400);
    monitor.BlankDisplays();
  }

  static bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QTimer wake;  // the meter runs on its own thread: look every few milliseconds
    wake.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
  }

  TfrmPanel* Panel() const { return records.OpenWindows.Panel; }
  std::array<int, 5> MainShown() const {
    std::array<int, 5> r{};
    for (int i = 0; i < 5; ++i) {
      const qint64 key = Panel()->MainD[i]->pixmap(Qt::ReturnByValue).cacheKey();
      r[i] = -1;
      for (int k = 0; k < 12; ++k) r[i] = records.LcdImages.MainDigits[k].cacheKey() == key ? k : r[i];
    }
    return r;
  }
  bool Shown(const std::array<int, 5>& digits) const { return MainShown() == digits; }

  TSharedRecords records;
  PosixComPort port;
  SystemClock clock;
  MainWindowStandIn main{port, records};
  MeterLinkController link{port, clock, records, main, main, main};
  QMdiArea mdi;
  MonitorServices services{records, port, clock, main, main, main};
  LiveMonitor monitor{services, mdi};
  QStringList errorBoxes;

 private:
  ErrorBoxHandler previousBox_;
};

constexpr int B = kLcdBlank;

TEST_F(LiveWithSimulatedMeter, PanelShowsTheMetersReadingAndFollowsHoldPressedOnIt) {
  auto meterOwner = StartMeter();
  ASSERT_TRUE(meterOwner);
  kv527sim::SimulatedMeter& meter = *meterOwner;

  StartUp();
  ASSERT_TRUE(records.MeterLink.Connected);
  EXPECT_TRUE(Panel()->lblnolink->isHidden());
  ASSERT_TRUE(RunUntil([&] { return Shown({B, B, 4, 5, 6}); }, 8000));
  EXPECT_DOUBLE_EQ(records.LiveReading.Temperature.Value, 23.4);
  EXPECT_FALSE(Panel()->imgAutoOff->isHidden());

  // The meter now wanders; HOLD pressed on the panel reaches it and comes back in its status.
  meter.SetScript({});
  QTest::mouseClick(Panel()->btnHOLD, Qt::LeftButton);
  EXPECT_TRUE(records.LiveReading.Status.Hold);
  ASSERT_TRUE(RunUntil([&] { return meter.Status().commands["H"] == 1 && !Panel()->imgHOLD->isHidden(); }, 8000));
  const auto frozen = MainShown();
  const double heldAt = records.LiveReading.RH.Value;
  ASSERT_TRUE(RunUntil([&] { return records.LiveReading.RH.Value != heldAt; }, 8000));
  EXPECT_EQ(MainShown(), frozen);

  QTest::mouseClick(Panel()->btnHOLD, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return Panel()->imgHOLD->isHidden(); }, 8000));
  ASSERT_TRUE(RunUntil([&] { return MainShown() != frozen; }, 8000));
  EXPECT_TRUE(records.MeterLink.Connected);
  EXPECT_TRUE(main.Messages.isEmpty());
  EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(LiveWithSimulatedMeter, WithRunPressedTheListGetsOneRowPerSamplingPeriod) {
  auto meter = StartMeter();
  ASSERT_TRUE(meter);
  records.AppSettings.SamplingRate = 2;

  StartUp();
  ASSERT_TRUE(records.MeterLink.Connected);
  monitor.btnRunClick();
  TStringGrid& grid = *records.OpenWindows.RealTimeList->Grid1;
  ASSERT_TRUE(RunUntil([&] { return grid.RowCount() >= 4; }, 15000));
  ASSERT_EQ(main.RowTicks.size(), 3u);
  // The first sample at the first tick with a frame, then one every second tick.
  EXPECT_EQ(main.RowTicks[1] - main.RowTicks[0], 2);
  EXPECT_EQ(main.RowTicks[2] - main.RowTicks[1], 2);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(grid.Cell(0, r), QString::number(r));
    EXPECT_EQ(grid.Cell(6, r), "C");
  }
  EXPECT_FALSE(grid.Cell(2, 3).isEmpty());

  monitor.btnPauseClick();
  const int rows = grid.RowCount();
  const int ticks = main.Ticks;
  ASSERT_TRUE(RunUntil([&] { return main.Ticks >= ticks + 3; }, 8000));
  EXPECT_EQ(grid.RowCount(), rows);
  EXPECT_TRUE(errorBoxes.isEmpty());
}

}  // namespace
