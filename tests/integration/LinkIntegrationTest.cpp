// The meter link against the simulated meter on pseudo-terminals, with the real serial port,
// the real clock and a timer on the event loop: finding the meter, streaming and acknowledging,
// losing the link and getting it back, protocol 100, a port change and a hang-up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "Clock.h"
#include "Errors.h"
#include "LinkInterfaces.h"
#include "MeterLinkController.h"
#include "PosixComPort.h"
#include "SharedRecords.h"
#include "SimulatedMeter.h"
#include "TestApp.h"

namespace {

// The main window's part for the link, over a real port and a real timer.
class LinkWindowOnTheEventLoop final : public LinkWindow, public LinkTimer, public LiveViews {
 public:
  // The timer is built stopped with a 700 ms interval; the controller starts it through
  // SetTimerEnabled. Each tick calls the controller's ThTimer1Timer inside Guarded.
  LinkWindowOnTheEventLoop(TComPort& port, TSharedRecords& records) : port_(port), records_(records) {
    timer_.setInterval(700);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Guarded([this] { link_->ThTimer1Timer(); }); });
  }
  // link_ stays null until this call, and both the tick and the receive handler dereference it, so
  // the fixture binds before the controller can start either.
  void Bind(MeterLinkController* link) { link_ = link; }

  void SetStatusText(int panel, const QString& text) override { Status[panel] = text; }
  void SetRunEnabled(bool enabled) override { RunEnabled = enabled; }
  void SetPauseEnabled(bool enabled) override { PauseEnabled = enabled; }
  int PortCount() const override { return Ports.size(); }
  QString PortText(int index) const override { return Ports.value(index); }
  QString CurrentPortText() const override { return Ports.value(Current); }
  int CurrentPortIndex() const override { return Current; }
  // An index outside the list selects -1, e.g. 3 with two ports; CurrentPortText then gets an
  // empty string from QStringList::value instead of reading out of range.
  void SelectPort(int index) override { Current = index >= 0 && index < Ports.size() ? index : -1; }
  // Removing shifts later entries down, which is why the start-up test expects the missing first
  // port gone and the found meter's path in place.
  void RemovePort(int index) override { Ports.removeAt(index); }
  void CloseSplash() override { ++SplashCloses; }
  void SetHourglassCursor(bool) override {}
  // Every receive event from the port goes to the controller's Comm2RxChar; the character count
  // the port passes is ignored.
  void AttachReceiveHandler() override {
    port_.SetOnRxChar([this](TComPort&, int) { link_->Comm2RxChar(); });
  }
  void DetachReceiveHandler() override { port_.SetOnRxChar(nullptr); }

  // QTimer::start on an active timer would restart its countdown, so enabling an already running
  // timer leaves it alone.
  void SetTimerEnabled(bool enabled) override {
    if (enabled && !timer_.isActive()) timer_.start();
    if (!enabled) timer_.stop();
  }
  int TimerInterval() const override { return timer_.interval(); }
  void SetTimerInterval(int ms) override { timer_.setInterval(ms); }

  // Checks that frames are drawn only while the controller has marked the receive path busy.
  void DisplayFrame(const std::array<uint8_t, 11>& frame) override {
    ++FramesShown;
    LastFrame = frame;
    EXPECT_TRUE(records_.MeterLink.RxBusy);
  }
  // The panel and the graph report open and the list closed, so each frame reaches
  // AddRealTimePoint but never AddRealTimeListRow.
  bool PanelOpen() const override { return true; }
  void SetNoLinkLabelVisible(bool visible) override { NoLinkLabel = visible; }
  bool RealTimeGraphOpen() const override { return true; }
  void AddRealTimePoint(TDateTime, const RealTimeSample&, const RealTimeSample&,
                        const RealTimeSample&) override {
    // Both the window's own count and the shared record's count go up, so a test can read either.
    ++Points;
    ++records_.RealTimePlot.PointCount;
  }
  bool RealTimeListOpen() const override { return false; }
  void AddRealTimeListRow(TDateTime) override {}

  QString Status[2];
  bool RunEnabled = false;
  bool PauseEnabled = false;
  QStringList Ports;
  int Current = 0;
  int SplashCloses = 0;
  bool NoLinkLabel = false;
  int FramesShown = 0;
  int Points = 0;
  std::array<uint8_t, 11> LastFrame{};

 private:
  TComPort& port_;
  TSharedRecords& records_;
  MeterLinkController* link_ = nullptr;
  QTimer timer_;
};

// As a base of the fixture it is built before any member, so TestApp() runs before the port, the
// timer and the controller exist.
struct WithApp {
  WithApp() { TestApp(); }
};

class LinkIntegration : public ::testing::Test, private WithApp {
 protected:
  LinkIntegration() {
    // Port errors are counted, then handed to the controller's static handler, which decides the
    // action.
    port.SetOnError([this](TComPort& p, const EComError& e, TComAction& action) {
      ++portErrors;
      MeterLinkController::Comm2Error(p, e, action);
    });
    window.Bind(&link);
    // The error-box handler is swapped for one that records messages; the previous handler is kept
    // and restored in the destructor.
    previousBox_ = SetErrorBoxHandler([this](const QString& m) { errorBoxes << m; });
  }
  // The timer is stopped and the receive handler detached before members are destroyed, so no tick
  // or received character reaches the controller while it is torn down; the port is closed inside
  // Guarded.
  ~LinkIntegration() override {
    window.SetTimerEnabled(false);
    port.SetOnRxChar(nullptr);
    if (port.Active()) Guarded([this] { port.SetActive(false); });
    SetErrorBoxHandler(previousBox_);
  }

  // A meter that fails to start fails the test with its error text but is still returned.
  std::unique_ptr<kv527sim::SimulatedMeter> StartMeter(uint8_t protocol = 200) {
    kv527sim::SimConfig config;
    config.meter.protocolVersion = protocol;
    auto meter = std::make_unique<kv527sim::SimulatedMeter>(config);
    std::string error;
    EXPECT_TRUE(meter->Start(&error)) << error;
    return meter;
  }
  static QString PathOf(const kv527sim::SimulatedMeter& meter) {
    return QString::fromStdString(meter.SlavePath());
  }

  // Runs the event loop until `done` holds or `timeoutMs` passed.
  static bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    // The meter runs on its own thread: look at it every few milliseconds without spinning.
    QTimer wake;
    // The 5 ms timer makes WaitForMoreEvents return regularly, so a condition changed on the
    // meter's thread is seen without busy spinning.
    wake.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeoutMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The condition is checked once more, so one that became true at the time limit still counts.
    return done();
  }
  static void RunFor(int ms) {
    // The condition never holds, so this always runs the loop for the full `ms`.
    RunUntil([] { return false; }, ms);
  }

  // Every live frame that went out has been acknowledged, and none was left unanswered.
  static bool AllAcknowledged(const kv527sim::SimulatedMeter& meter, int atLeast) {
    // One status snapshot, so framesSent and acks are compared from the same moment.
    const kv527sim::SimStatus s = meter.Status();
    return s.framesSent >= atLeast && s.acks == s.framesSent;
  }

  // Members are built in this order: records, port and clock exist before the window and the
  // controller that hold references to them, and the window before the controller that uses it in
  // three roles.
  TSharedRecords records;
  PosixComPort port;
  SystemClock clock;
  LinkWindowOnTheEventLoop window{port, records};
  MeterLinkController link{port, clock, records, window, window, window};
  QStringList errorBoxes;
  int portErrors = 0;

 private:
  ErrorBoxHandler previousBox_;
};

}  // namespace

TEST_F(LinkIntegration, StartUpFindsTheMeterPastMissingAndSilentPortsAndAcknowledgesEveryFrame) {
  auto silent = StartMeter();
  silent->SetMuted(true);
  auto meter = StartMeter();
  // The first port does not exist, the second answers nothing, and the third is a working meter.
  window.Ports = QStringList{"/dev/kv527-no-such-port", PathOf(*silent), PathOf(*meter)};

  link.ConnectAtStartUp();

  ASSERT_TRUE(records.MeterLink.Connected);
  EXPECT_EQ(records.MeterLink.PortIndex, 2);
  // Only the missing port is removed from the list; the silent one stays.
  EXPECT_EQ(window.Ports, QStringList({PathOf(*silent), PathOf(*meter)}));
  EXPECT_EQ(window.Status[0], PathOf(*meter));
  EXPECT_EQ(window.Status[1], "On Connection");
  EXPECT_EQ(window.SplashCloses, 2);  // the search's own, and start-up's "if still open"
  EXPECT_TRUE(window.RunEnabled);

  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(*meter, 4) && window.FramesShown >= 4; }, 10000));
  EXPECT_EQ(meter->Status().missingAcks, 0);
  EXPECT_EQ(window.FramesShown, meter->Status().acks);
  EXPECT_TRUE(records.MeterLink.Connected);
  // The search never got as far as sending "a" to the silent meter.
  EXPECT_EQ(silent->Status().commands["a"], 0);
  EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(LinkIntegration, LinkLostWhenTheMeterFallsSilentAndBackWhenItTalksAgain) {
  auto meter = StartMeter();
  window.Ports = QStringList{PathOf(*meter)};
  link.ConnectAtStartUp();
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(*meter, 2); }, 6000));

  meter->SetMuted(true);
  // Muting the meter makes the watchdog declare the link lost.
  ASSERT_TRUE(RunUntil([&] { return !records.MeterLink.Connected; }, 10000));
  EXPECT_EQ(window.Status[1], "No Connection");
  EXPECT_TRUE(window.NoLinkLabel);
  // The next tick asks for the meter with the receive handler off.
  ASSERT_TRUE(RunUntil([&] { return !port.HasOnRxChar(); }, 3000));

  const int framesBefore = window.FramesShown;
  meter->SetMuted(false);
  ASSERT_TRUE(RunUntil([&] { return records.MeterLink.Connected; }, 5000));
  // The reconnect writes "ON Connection", while start-up writes "On Connection".
  EXPECT_EQ(window.Status[1], "ON Connection");
  EXPECT_FALSE(window.NoLinkLabel);
  ASSERT_TRUE(RunUntil([&] { return window.FramesShown >= framesBefore + 2; }, 6000));
  EXPECT_TRUE(records.MeterLink.Connected);
  EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(LinkIntegration, Protocol100MeterStreamsTenByteFrames) {
  auto meter = StartMeter(100);
  window.Ports = QStringList{PathOf(*meter)};
  link.ConnectAtStartUp();
  ASSERT_TRUE(records.MeterLink.Connected);
  // A protocol 100 frame is ten bytes long in the eleven-byte array: STX at index 0, ETX at index
  // 9.
  EXPECT_EQ(records.MeterLink.ProtocolVersion, 100);

  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(*meter, 3) && window.FramesShown >= 3; }, 8000));
  EXPECT_EQ(window.LastFrame[0], 0x02);
  EXPECT_EQ(window.LastFrame[9], 0x03);
  EXPECT_EQ(meter->Status().missingAcks, 0);
}

TEST_F(LinkIntegration, PortChangeFromTheComboBoxMovesTheLinkToTheOtherMeter) {
  auto first = StartMeter();
  auto second = StartMeter();
  window.Ports = QStringList{PathOf(*first), PathOf(*second)};
  link.ConnectAtStartUp();
  ASSERT_EQ(records.MeterLink.PortIndex, 0);
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(*first, 1); }, 5000));

  // The controller reads the selection through CurrentPortIndex, so Current is set before the
  // change handler is called.
  window.Current = 1;
  link.ComboBoxDeviceNameChange();
  EXPECT_EQ(port.DeviceName(), PathOf(*second));
  EXPECT_EQ(records.MeterLink.PortIndex, 1);

  // Nothing streams on the new port until the watchdog has given up on the old link and
  // identified the meter there.
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(*second, 2); }, 15000));
  EXPECT_TRUE(records.MeterLink.Connected);
  EXPECT_GE(second->Status().commands["K"], 1);
  // Moving the link closed the program's session on the first meter.
  EXPECT_FALSE(first->Status().programOpen);
  EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(LinkIntegration, MeterHangingUpEndsInNoConnectionWithoutAnErrorStorm) {
  auto meter = StartMeter();
  window.Ports = QStringList{PathOf(*meter)};
  link.ConnectAtStartUp();
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(*meter, 2); }, 6000));

  meter->HangUp();
  // A hang-up ends in the same status text as silence.
  ASSERT_TRUE(RunUntil([&] { return window.Status[1] == "No Connection"; }, 10000));
  EXPECT_FALSE(port.Active());
  const int errorsAtLoss = portErrors;
  // At most one port error is raised when the line is lost.
  EXPECT_LE(errorsAtLoss, 1);
  RunFor(3000);  // ticks go on with the port closed, quietly
  EXPECT_EQ(portErrors, errorsAtLoss);
  EXPECT_EQ(window.Status[1], "No Connection");
  EXPECT_TRUE(errorBoxes.isEmpty());
  // No tick or receive step is left marked busy after the loss.
  EXPECT_FALSE(records.MeterLink.TimerBusy);
  EXPECT_FALSE(records.MeterLink.RxBusy);
}
