#pragma once
// The program's real main window against simulated meters on pseudo-terminals: the real serial
// port, the real clock, the window's own timers on the event loop, the panel and list offscreen.
// HOME and the program's folder are a temporary folder; KV527_PORTS names the ports the program
// lists. Waits poll the event loop with a time limit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Clock.h"
#include "Errors.h"
#include "PosixComPort.h"
#include "RecordedBoxes.h"
#include "ScopedEnv.h"
#include "SharedRecords.h"
#include "SimulatedMeter.h"
#include "StatusBar.h"
#include "TestApp.h"
#include "TestHome.h"
#include "UMain.h"
#include "UPanel.h"

class MainWindowWithMeter : public ::testing::Test {
 protected:
  ~MainWindowWithMeter() override { Main.reset(); }

  // A meter on its own pseudo-terminal; it lives as long as the test.
  kv527sim::SimulatedMeter& StartMeter(kv527sim::SimConfig config = {}) {
    meters_.push_back(std::make_unique<kv527sim::SimulatedMeter>(std::move(config)));
    std::string error;
    EXPECT_TRUE(meters_.back()->Start(&error)) << error;
    return *meters_.back();
  }
  // A meter streaming one steady reading four times a second: 45.6 %RH, 23.4 °C, td 11.2.
  kv527sim::SimulatedMeter& StartSteadyMeter(uint8_t protocol = 200) {
    kv527sim::SimConfig config;
    config.framePeriodMs = 250;
    config.meter.protocolVersion = protocol;
    config.meter.script = {kv527sim::LiveSample{0x40, 0x00, 456, 234, 112}};
    return StartMeter(config);
  }
  static QString PathOf(const kv527sim::SimulatedMeter& meter) {
    return QString::fromStdString(meter.SlavePath());
  }

  // Creates the main window with `ports` listed and shows it: the first show searches the ports.
  TfrmMain& StartProgram(const QStringList& ports) {
    const QByteArray list = ports.join(QLatin1Char(':')).toLocal8Bit();
    ScopedEnv listed("KV527_PORTS", list.constData());
    Main = std::make_unique<TfrmMain>(Records, Time, std::make_unique<PosixComPort>());
    Main->TerminateApplication = [] {};
    // The window's own error handler, counted.
    Main->Comm2.SetOnError([this](TComPort& port, const EComError& e, TComAction& action) {
      ++PortErrors;
      TfrmMain::Comm2Error(port, e, action);
    });
    QObject::connect(Main->ThTimer1, &QTimer::timeout, [this] { ++Ticks; });
    Main->show();
    return *Main;
  }

  // Runs the event loop until `done` holds or `timeoutMs` passed; the meters run on their own
  // threads, so the loop wakes every few milliseconds to look.
  static bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QTimer wake;
    wake.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeoutMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
  }
  static void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
  }

  // Every live frame the meter sent has been acknowledged, at least `count` of them.
  static bool AllAcknowledged(const kv527sim::SimulatedMeter& meter, int count) {
    const kv527sim::SimStatus s = meter.Status();
    return s.framesSent >= count && s.acks == s.framesSent;
  }
  // Every live frame the program kept has been acknowledged, late or not; frames that came while a
  // panel key or another exchange held the port are purged unread and need none.
  static bool KeptFramesAcknowledged(const kv527sim::SimulatedMeter& meter) {
    return meter.Status().unacknowledged == 0;
  }

  QString StatusText(int panel) const { return Main->StatusBar1->PanelText(panel); }
  TfrmPanel* Panel() const { return Records.OpenWindows.Panel; }
  bool NoLinkLabelShown() const { return Panel() && !Panel()->lblnolink->isHidden(); }

  // The pictures the main and the sub display show, by index (10 minus, 11 blank), -1 for none.
  std::array<int, 5> MainShown() const { return PicturesShown(Panel()->MainD, Records.LcdImages.MainDigits); }
  std::array<int, 4> SubShown() const { return PicturesShown(Panel()->SubD, Records.LcdImages.SubDigits); }

 private:
  template <size_t N>
  static std::array<int, N> PicturesShown(const std::array<QLabel*, N>& images,
                                          const std::array<QPixmap, 12>& pictures) {
    std::array<int, N> shown{};
    for (size_t i = 0; i < N; ++i) {
      const qint64 key = images[i]->pixmap(Qt::ReturnByValue).cacheKey();
      shown[i] = -1;
      for (int k = 0; k < 12; ++k) {
        if (pictures[k].cacheKey() == key) shown[i] = k;
      }
    }
    return shown;
  }

  struct AppFirst {
    AppFirst() { TestApp(); }
  } app_;
  TestHome home_;
  std::vector<std::unique_ptr<kv527sim::SimulatedMeter>> meters_;  // outlive the window's port

 protected:
  RecordedBoxes Boxes;
  TSharedRecords Records;
  SystemClock Time;
  std::unique_ptr<TfrmMain> Main;
  int PortErrors = 0;
  int Ticks = 0;  // watchdog ticks, counted after the window's own handler
};
