#pragma once
// The data logger on a fake port and the virtual clock: a fake meter that serves its memory block
// by block, a main window side that records what it is asked, file dialogs that answer as a test
// tells them, and an owner window with its MDI area. HOME and the program's folder are a temporary
// folder; message and error boxes are recorded.
#include <gtest/gtest.h>

#include <QDir>
#include <QMdiArea>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "ExclusiveExchange.h"
#include "FakeComPort.h"
#include "FakeLoggingMeter.h"
#include "FileDialogs.h"
#include "ImageBuilder.h"
#include "LinkInterfaces.h"
#include "LoggerCommands.h"
#include "MemoryImage.h"
#include "RecordedBoxes.h"
#include "SharedRecords.h"
#include "TestApp.h"
#include "TestHome.h"
#include "UDataLogger.h"
#include "UGraph.h"
#include "VirtualClock.h"

// The main window's sides the logger works through.
class RecordingHost : public ReceiveBinding, public LinkTimer, public GraphHost, public FileDialogs {
 public:
  // A file dialog that answers with `Answer`: a name to confirm, or empty to cancel.
  class Dialog : public TFileDialog {
   public:
    QString Answer;
    int Runs = 0;
    bool Execute() override {
      ++Runs;
      if (Answer.isEmpty()) return false;
      FileName = Answer;
      return true;
    }
  };

  bool RxAttached = true;
  bool TimerEnabled = true;
  bool UndoZoomEnabled = false;
  Dialog Open, Save;

  void AttachReceiveHandler() override { RxAttached = true; }
  void DetachReceiveHandler() override { RxAttached = false; }
  void SetTimerEnabled(bool enabled) override { TimerEnabled = enabled; }
  int TimerInterval() const override { return 700; }
  void SetTimerInterval(int) override {}
  void SetUndoZoomEnabled(bool enabled) override { UndoZoomEnabled = enabled; }
  void SetRealTimeGraphChecked(bool) override {}
  TFileDialog& OpenDialog() override { return Open; }
  TFileDialog& SaveDialog() override { return Save; }
};

class LoggerTest : public testing::Test {
 protected:
  LoggerTest() {
    owner_.resize(1000, 800);
    auto* layout = new QVBoxLayout(&owner_);
    Mdi = new QMdiArea(&owner_);
    layout->addWidget(Mdi);
    Records.AppSettings.DataFolder = home_.Documents() + QLatin1Char('/');
    QDir().mkpath(home_.Documents());
    Records.MeterLink.Connected = true;
    Meter.SetOpens(true);
    Port.SetDeviceName(QStringLiteral("/dev/M"));
    Port.SetActive(true);
    // As the main window's own error handler: every error of the main port aborts silently.
    Port.SetOnError([](TComPort&, const EComError&, TComAction& action) { action = caAbort; });
    Logger = std::make_unique<LoggerCommands>(Services());
  }
  ~LoggerTest() override {
    Logger.reset();
    delete Records.OpenWindows.DataLogger;
  }

  LoggerServices Services() {
    return LoggerServices{
        Records, MainPort{Port, Clock, Records.MeterLink, Host, Host}, Host, Host, Exchange, owner_, *Mdi};
  }
  TfrmDataLogger* Window() const { return Records.OpenWindows.DataLogger; }
  // The command inside a handler guard, as the main window runs it.
  void RunDataLogger() {
    Guarded([this] { Logger->DataLogger1Click(); });
  }
  // How many frames of the command `letter` went to the meter, from its `from`-th write on.
  int Written(char letter, size_t from = 0) const {
    int n = 0;
    const std::vector<Bytes>& writes = Meter.Writes();
    for (size_t i = from; i < writes.size(); ++i)
      n += writes[i] == CommandBytes(static_cast<uint8_t>(letter));
    return n;
  }

 private:
  struct AppFirst {
    AppFirst() { TestApp(); }
  } app_;
  TestHome home_;
  QWidget owner_;

 protected:
  RecordedBoxes Boxes;
  TSharedRecords Records;
  VirtualClock Clock;
  FakeDevices Devices{Clock};
  FakeDevice& Meter = Devices.Add("M");
  FakeComPort Port{Clock, Devices};
  RecordingHost Host;
  ExclusiveExchange Exchange;
  QMdiArea* Mdi = nullptr;
  std::unique_ptr<LoggerCommands> Logger;
};
